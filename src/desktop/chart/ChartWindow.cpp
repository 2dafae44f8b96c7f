/*
 * Builds the chart window: a row of buttons and a point readout above either an empty-state
 * message or a stack of ChartPanels, one per unit. ChartFeed drives it: restarted wipes every
 * panel and brings the message back, and pointsAdded groups each batch by unit, hands it to the
 * panels and widens the data span first_..last_. showSpan then puts one shared from_..to_ span on
 * every panel, refitting it to the data while fitted_ holds. Zoom and pan from any panel set that
 * span by hand and clear fitted_ until Fit is pressed. The feed is switched on only while the
 * window is shown.
 */
#include "desktop/chart/ChartWindow.h"

#include "core/Prompts.h"
#include "desktop/chart/ChartImage.h"
#include "desktop/chart/ChartPanel.h"
#include "desktop/shell/PlatformDialogs.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The narrowest span zoom allows, and the least room a fit leaves on each side of the data.
constexpr double kMinSpanMs = 1000;
// panelFor refuses a new unit once this many panels exist, and add drops that unit's points.
constexpr int kMaxPanels = 8;
} // namespace

// restart() at the end puts the window in its no-data state before any point arrives.
ChartWindow::ChartWindow(const Services& services, QWidget* beside)
    : QWidget(beside, Qt::Window), services_(services),
      feed_(services.workspace, services.state, services.clock, this) {
    setObjectName(QStringLiteral("frmChart"));
    setWindowTitle(QStringLiteral("Telvio Chart"));
    resize(760, 520);

    cmdFit_ = new QPushButton(QStringLiteral("Fit"), this);
    cmdFit_->setObjectName(QStringLiteral("btnFit"));
    cmdSaveImage_ = new QPushButton(QStringLiteral("Save Image..."), this);
    cmdSaveImage_->setObjectName(QStringLiteral("btnSaveImage"));
    lblPoint_ = new QLabel(this);
    lblPoint_->setObjectName(QStringLiteral("lblPoint"));
    auto* row = new QHBoxLayout;
    row->addWidget(cmdFit_);
    row->addWidget(cmdSaveImage_);
    row->addSpacing(12);
    row->addWidget(lblPoint_, 1);

    // lblEmpty_ and area_ share the stretch, but only one of them is ever visible: restart shows
    // the label and hides the area, and add does the opposite.
    lblEmpty_ = new QLabel(this);
    lblEmpty_->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty_->setAlignment(Qt::AlignCenter);
    lblEmpty_->setWordWrap(true);
    area_ = new QWidget(this);
    areaLayout_ = new QVBoxLayout(area_);
    areaLayout_->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(lblEmpty_, 1);
    layout->addWidget(area_, 1);

    connect(cmdFit_, &QPushButton::clicked, this, &ChartWindow::fit);
    connect(cmdSaveImage_, &QPushButton::clicked, this, &ChartWindow::saveImage);
    // restarted empties the chart before the feed sends the points of a new reading of the
    // workspace.
    connect(&feed_, &ChartFeed::restarted, this, &ChartWindow::restart);
    connect(&feed_, &ChartFeed::pointsAdded, this, &ChartWindow::add);
    restart();
}

void ChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    feed_.setActive(true);
}

void ChartWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    feed_.setActive(false); // a hidden chart costs a run nothing
}

QStringList ChartWindow::units() const {
    QStringList out;
    for (const ChartPanel* p : panels_)
        out.append(p->unit());
    return out;
}

// An unknown unit gives an empty list.
QList<QPointF> ChartWindow::points(const QString& unit) const {
    for (const ChartPanel* p : panels_)
        if (p->unit() == unit)
            return p->points();
    return {};
}

// Empty once add has hidden the label, even though the label keeps its text.
QString ChartWindow::message() const {
    return lblEmpty_->isHidden() ? QString() : lblEmpty_->text();
}

// Fitting is switched back on and haveData_ is cleared, so the next point seeds first_ and last_
// and the next batch is fitted from scratch.
void ChartWindow::restart() {
    qDeleteAll(panels_);
    panels_.clear();
    fitted_ = true;
    haveData_ = false;
    from_ = to_ = 0;
    lblPoint_->clear();
    lblEmpty_->setText(
        QStringLiteral("Nothing to plot: no line of the workspace holds a reading with a "
                       "number and a time."));
    lblEmpty_->show();
    area_->hide();
    cmdSaveImage_->setEnabled(false);
}

// Panels come in the order their units are first seen and are added to the bottom of the area. A
// null return is add's signal to drop the point.
ChartPanel* ChartWindow::panelFor(const QString& unit) {
    for (ChartPanel* p : std::as_const(panels_))
        if (p->unit() == unit)
            return p;
    if (panels_.size() >= kMaxPanels)
        return nullptr;
    auto* panel = new ChartPanel(unit, area_);
    areaLayout_->addWidget(panel);
    connect(panel, &ChartPanel::pointedAt, this, &ChartWindow::pointedAt);
    connect(panel, &ChartPanel::zoomAt, this, &ChartWindow::zoom);
    connect(panel, &ChartPanel::panBy, this, &ChartWindow::pan);
    panels_.append(panel);
    return panel;
}

void ChartWindow::add(const QList<ChartPoint>& points) {
    if (points.isEmpty())
        return;
    // One append per panel and batch: the series redraws once, not once per point.
    QList<ChartPanel*> touched;
    QList<QList<QPointF>> batches;
    for (const ChartPoint& p : points) {
        ChartPanel* panel = panelFor(p.unit);
        if (!panel)
            continue;
        // touched and batches are kept parallel: batches[k] holds the points for touched[k].
        qsizetype k = touched.indexOf(panel);
        if (k < 0) {
            touched.append(panel);
            batches.append(QList<QPointF>());
            k = touched.size() - 1;
        }
        batches[k].append(QPointF(double(p.msecs), p.value));
        const double x = double(p.msecs);
        // The first point seeds both ends of the data span; later points can only widen it.
        first_ = haveData_ ? std::min(first_, x) : x;
        last_ = haveData_ ? std::max(last_, x) : x;
        haveData_ = true;
    }
    for (qsizetype k = 0; k < touched.size(); ++k)
        touched[k]->addPoints(batches[k]);
    if (panels_.isEmpty())
        return;
    lblEmpty_->hide();
    area_->show();
    cmdSaveImage_->setEnabled(true);
    showSpan();
}

void ChartWindow::showSpan(bool refit) {
    // A fitted span keeps some room after the newest point, so a live run moves the time axis
    // (and redraws every panel) only now and then, not at every reading.
    if (fitted_ && (refit || first_ < from_ || last_ > to_)) {
        // Padding is 5% of the data span, but never less than kMinSpanMs. For data from 0 to
        // 100000 ms the pad is 5000, giving -5000..105000. A single point at x gets
        // x-1000..x+1000.
        const double pad = std::max(kMinSpanMs, (last_ - first_) * 0.05);
        from_ = first_ - pad;
        to_ = last_ + pad;
    }
    // Every panel gets the range on every call, even an unchanged one, because a panel draws its
    // added points only at setTimeRange.
    for (ChartPanel* p : std::as_const(panels_))
        p->setTimeRange(from_, to_);
}

void ChartWindow::fit() {
    fitted_ = true;
    showSpan(true);
}

// The point under centreMs keeps its place on the axis. For 0..10000, centre 2500 and factor 0.5,
// the span becomes 5000 and the share is 0.25, so the new range is 1250..6250 and 2500 still sits
// a quarter of the way in. An empty range zooms about its middle.
void ChartWindow::zoom(double centreMs, double factor) {
    if (panels_.isEmpty())
        return;
    const double span = std::max(kMinSpanMs, (to_ - from_) * factor);
    const double share = to_ > from_ ? (centreMs - from_) / (to_ - from_) : 0.5;
    from_ = centreMs - share * span;
    to_ = from_ + span;
    fitted_ = false;
    showSpan();
}

// Shifts both ends by the same amount. Clearing fitted_ stops new data from moving the span.
void ChartWindow::pan(double deltaMs) {
    if (panels_.isEmpty())
        return;
    from_ += deltaMs;
    to_ += deltaMs;
    fitted_ = false;
    showSpan();
}

// Shows the date, the value to 7 significant digits and the unit of that panel's point nearest in
// time. The readout is cleared when the panel has no point.
void ChartWindow::pointedAt(ChartPanel* panel, double xMs) {
    const auto p = panel->nearest(xMs);
    if (!p) {
        lblPoint_->clear();
        return;
    }
    lblPoint_->setText(
        QStringLiteral("%1    %2 %3")
            .arg(QDateTime::fromMSecsSinceEpoch(qint64(p->x())).toString("dd/MM/yyyy hh:mm:ss"))
            .arg(p->y(), 0, 'g', 7)
            .arg(panel->unit()));
}

// saveFilter_ remembers the chosen filter, so the next dialog opens on it.
void ChartWindow::saveImage() {
    PlatformDialogs::FileRequest request;
    request.folder = services_.dataFolder;
    request.fileName = QStringLiteral("chart.png");
    request.filters = {QStringLiteral("PNG Image (*.png)"), QStringLiteral("SVG Image (*.svg)")};
    request.filterIndex = saveFilter_;
    const auto choice = services_.dialogs.askSaveFile(this, request);
    if (!choice)
        return;
    saveFilter_ = choice->filterIndex;
    // A .svg ending always means SVG. Without one, the SVG filter (index 1) means SVG unless the
    // name ends in .png. So "chart" with the SVG filter saves SVG, while "chart.png" with the SVG
    // filter saves PNG.
    const bool svg = choice->path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
                     (choice->filterIndex == 1 &&
                      !choice->path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive));
    // The whole panel area is saved, so every unit lands in one image.
    const QString error = ChartImage::save(area_, choice->path, svg);
    if (!error.isEmpty())
        services_.prompts.show(error, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
}
