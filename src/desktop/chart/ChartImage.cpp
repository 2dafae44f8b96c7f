#include "desktop/chart/ChartImage.h"

#include <QBuffer>
#include <QPixmap>
#include <QSaveFile>

namespace ChartImage {

QString save(const QPixmap& picture, const QString& path, bool svg) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return QStringLiteral("The chart could not be drawn into a picture.");
    QByteArray data = png;
    if (svg) {
        const QByteArray w = QByteArray::number(picture.width());
        const QByteArray h = QByteArray::number(picture.height());
        data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n<image width=\"" +
               w + "\" height=\"" + h + "\" xlink:href=\"data:image/png;base64," + png.toBase64() +
               "\"/>\n</svg>\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace ChartImage
