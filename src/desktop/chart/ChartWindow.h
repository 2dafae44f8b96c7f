#pragma once

#include "desktop/chart/ChartFeed.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class ChartPanel;
class Clock;
class PlatformDialogs;
class Prompts;
class WorkspaceModel;
struct AppState;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The chart beside the workspace: every numeric quantity of the workspace lines over time, one
// panel per unit, all on one time span. It reads the workspace and never changes it, and it
// sends nothing to the meter, so it can stay open while a run goes on.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    // What the chart needs of the program: the workspace it plots, the clock and header its lines
    // are read with, the dialogs and folder for Save Image, and the window it stands beside.
    struct Services {
        const WorkspaceModel& workspace;
        const AppState& state;
        const Clock& clock;
        Prompts& prompts;
        PlatformDialogs& dialogs;
        QString dataFolder;
    };
    ChartWindow(const Services& services, QWidget* beside);

    // The units plotted, in the order they first appeared, and the points of one of them.
    QStringList units() const;
    QList<QPointF> points(const QString& unit) const;
    // The message that takes the panels' place when nothing can be plotted (empty otherwise).
    QString message() const;
    // The time span shown, in milliseconds since the epoch.
    QPointF timeRange() const { return {from_, to_}; }
    ChartFeed& feed() { return feed_; }

    void fit();
    void zoom(double centreMs, double factor);
    void pan(double deltaMs);
    void saveImage();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();
    void add(const QList<ChartPoint>& points);
    void showSpan(bool refit = false);
    void pointedAt(ChartPanel* panel, double xMs);
    ChartPanel* panelFor(const QString& unit);

    Services services_;
    ChartFeed feed_;
    QList<ChartPanel*> panels_;
    QWidget* area_;
    QVBoxLayout* areaLayout_;
    QLabel* lblEmpty_;
    QLabel* lblPoint_;
    QPushButton* cmdFit_;
    QPushButton* cmdSaveImage_;
    bool fitted_ = true;
    bool haveData_ = false;
    double first_ = 0, last_ = 0; // time span of the data
    double from_ = 0, to_ = 0;    // time span shown
    int saveFilter_ = 0;
};
