// kvx_bannergen: draws the banner of a language for the language picker, a
// 200 x 18 PNG: a coloured band with a small badge on the left and the
// language's name in its own language.
//
//   kvx_bannergen <banner.txt> <banner.png>
//
// banner.txt holds "<key><TAB><value>" lines ('#' lines are comments):
//   name    the language's name as its speakers write it ("Français")
//   badge   two or three letters for the badge ("FR")
//   colour  the band's colour, "#rrggbb"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QString>
#include <QTextStream>
#include <cstdio>

namespace {

// The picker's slot shows a little less than the whole banner, and keeps the
// badge rectangle (4, 3)-(22, 15) in its own colours when the entry is selected.
constexpr int kWidth = 200;
constexpr int kHeight = 18;
constexpr int kVisibleWidth = 180;
const QRect kBadge(4, 3, 18, 12);

bool ReadSettings(const QString& file, QMap<QString, QString>& settings) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0)
            return false;
        settings.insert(line.left(tab).trimmed(), line.mid(tab + 1).trimmed());
    }
    return true;
}

QFont FittingFont(const QString& family, int pixelSize, QFont::Weight weight, const QString& text,
                  int width) {
    QFont font(family);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferFullHinting);
    for (int size = pixelSize; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

QImage DrawBanner(const QString& name, const QString& badge, const QColor& colour) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient band(0, 0, 0, kHeight);
    band.setColorAt(0.0, colour.lighter(125));
    band.setColorAt(1.0, colour.darker(115));
    painter.fillRect(QRect(0, 0, kWidth, kHeight), band);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(kBadge).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    painter.setPen(colour.darker(115));
    painter.setFont(
        FittingFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold, badge, kBadge.width() - 2));
    painter.drawText(kBadge, Qt::AlignCenter, badge);

    const QRect nameArea(kBadge.right() + 7, 0, kVisibleWidth - kBadge.right() - 9, kHeight);
    painter.setPen(Qt::white);
    painter.setFont(
        FittingFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold, name, nameArea.width()));
    painter.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter, name);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvx_bannergen <banner.txt> <banner.png>\n");
        return 2;
    }
    QMap<QString, QString> settings;
    if (!ReadSettings(QString::fromLocal8Bit(argv[1]), settings)) {
        std::fprintf(stderr, "kvx_bannergen: %s: cannot be read or has a line without a tab\n",
                     argv[1]);
        return 1;
    }
    const QColor colour = QColor::fromString(settings.value(QStringLiteral("colour")));
    const QString name = settings.value(QStringLiteral("name"));
    if (name.isEmpty() || !colour.isValid()) {
        std::fprintf(stderr, "kvx_bannergen: %s: needs a name and a colour \"#rrggbb\"\n", argv[1]);
        return 1;
    }
    const QImage banner = DrawBanner(name, settings.value(QStringLiteral("badge")), colour);
    if (!banner.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "kvx_bannergen: %s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
