#include "catalogue/UnitCatalogue.h"
#include "resources/PixelRuns.h"
#include "resources/RenderedPictures.h"
#include "toolkit/Picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QSvgRenderer>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// What Qt Svg says while it reads or draws a picture: a reference that does not
// resolve (a misspelt gradient id) is only reported as a warning, and the picture
// then silently lacks that part.
std::vector<std::string>& SvgWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}

void CollectSvgWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        SvgWarnings().push_back(message.toStdString());
}

class PicturesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "pictures_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { app_.reset(); }

    static QString PathOf(const QString& name) {
        return QStringLiteral(KVX_PICTURES_DIR "/") + name + QStringLiteral(".svg");
    }

    static QImage Render(QSvgRenderer& renderer, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }

    static double OpaqueShare(const QImage& image) {
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
        return double(opaque) / (image.width() * image.height());
    }

    static std::vector<QString> RubricPictures() {
        std::vector<QString> names;
        for (std::u16string_view code : kvx::RubricCode)
            names.push_back(QString::fromUtf16(code.data(), qsizetype(code.size())));
        return names;
    }

    static std::vector<QString> ButtonPictures() {
        return {"NEXTPAGEU", "REVERTU", "GOMMEU", "FLUPU", "FLDWNU"};
    }

    // Elements that Qt Svg skips without a word, and texts whose font differs from
    // one system to the next: a picture using them looks different in the program.
    static std::vector<std::string> UnsupportedPartsOf(const QString& name) {
        QFile file(PathOf(name));
        if (!file.open(QIODevice::ReadOnly))
            return {"unreadable"};
        const QByteArray text = file.readAll();
        std::vector<std::string> found;
        for (const char* part :
             {"<filter", "<mask", "<clipPath", "<pattern", "<style", "<text", "<image", "href"})
            if (text.contains(part))
                found.push_back(part);
        return found;
    }

    inline static std::unique_ptr<QGuiApplication> app_;
};

// Every picture the program asks for by name exists, is read without complaint
// by Qt Svg, uses nothing that Qt Svg leaves out and covers its button with a tile drawn in the
// buttons' proportions (the button stretches the picture, so another shape would come out
// distorted).
TEST_F(PicturesTest, EveryNamedPictureIsDrawnWholeInTheButtonShape) {
    std::vector<QString> names = RubricPictures();
    for (const QString& name : ButtonPictures())
        names.push_back(name);

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        SvgWarnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(CollectSvgWarning);
        QSvgRenderer renderer(PathOf(name));
        const bool valid = renderer.isValid();
        const QImage image = valid ? Render(renderer, QSize(45, 48)) : QImage();
        qInstallMessageHandler(previous);

        ASSERT_TRUE(valid);
        EXPECT_EQ(SvgWarnings(), std::vector<std::string>{});
        EXPECT_EQ(UnsupportedPartsOf(name), std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(renderer.viewBoxF().width() / renderer.viewBoxF().height(), 91.0 / 98.0);
        EXPECT_GT(OpaqueShare(image), 0.85);
    }
}

// A picture copied from another and not redrawn yet would put two rubrics under
// the same button face.
TEST_F(PicturesTest, NoTwoRubricsShareAPicture) {
    std::vector<QImage> images;
    const std::vector<QString> names = RubricPictures();
    for (const QString& name : names) {
        QSvgRenderer renderer(PathOf(name));
        images.push_back(Render(renderer, QSize(45, 48)));
    }
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_TRUE(images[i] != images[j])
                << names[i].toStdString() << " and " << names[j].toStdString();
}

TEST_F(PicturesTest, SmallProgramIconIsReadWithoutComplaint) {
    SvgWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectSvgWarning);
    QSvgRenderer renderer(PathOf(QStringLiteral("ICON148")));
    const bool valid = renderer.isValid();
    const QImage image = valid ? Render(renderer, QSize(32, 32)) : QImage();
    qInstallMessageHandler(previous);

    ASSERT_TRUE(valid);
    EXPECT_EQ(SvgWarnings(), std::vector<std::string>{});
    EXPECT_EQ(UnsupportedPartsOf(QStringLiteral("ICON148")), std::vector<std::string>{});
    EXPECT_GT(OpaqueShare(image), 0.75);
}

// The screens draw pictures that the build rendered at the sizes listed beside
// the SVG files, and any other size through the picture module: both must be the
// very pixels that Qt Svg draws, and each listed size must really be in the
// program, or the screens would load Qt Svg after all.
TEST_F(PicturesTest, ProgramDrawsEachPictureAsQtSvgDoesAtListedAndOtherSizes) {
    QFile sizes(QStringLiteral(KVX_PICTURES_DIR "/rendered-sizes.txt"));
    ASSERT_TRUE(sizes.open(QIODevice::ReadOnly));
    size_t listed = 0;
    for (QString line : QString::fromUtf8(sizes.readAll()).split(QLatin1Char('\n'))) {
        line = line.left(line.indexOf(QLatin1Char('#'))).simplified();
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        const QString& name = fields.front();
        const auto picture = kvx::Picture::Load(name.toStdU16String());
        ASSERT_TRUE(picture) << name.toStdString();
        QSvgRenderer renderer(PathOf(name));
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        for (QString field : fields.mid(1)) {
            SCOPED_TRACE(name.toStdString() + " " + field.toStdString());
            const bool marked = field.endsWith(QLatin1Char('*'));
            field.chop(marked ? 1 : 0);
            const QStringList wh = field.split(QLatin1Char('x'));
            const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
            const kvx::RenderedPicture* rendered =
                kvx::FindRenderedPicture(name.toStdU16String(), size.width(), size.height());
            ASSERT_NE(rendered, nullptr);
            EXPECT_EQ(rendered->firstScreen, marked);
            EXPECT_TRUE(picture->Render(size) == Render(renderer, size));
            ++listed;
        }
        SCOPED_TRACE(name.toStdString() + " at a size not listed");
        EXPECT_FALSE(kvx::FindRenderedPicture(name.toStdU16String(), 31, 29));
        EXPECT_TRUE(picture->Render(QSize(31, 29)) == Render(renderer, QSize(31, 29)));
    }
    EXPECT_EQ(listed, kvx::RenderedPictures().size());
}

// The kernel makes a program's pages resident in runs around each page touched:
// the pictures of the first screen lie first and together, and those of each
// other size together after them, so that a screen brings in only runs of what it
// draws. Each picture's runs lie inside the block, none over another.
TEST_F(PicturesTest, RenderedPicturesLieFirstScreenFirstThenSizeBySize) {
    const auto pictures = kvx::RenderedPictures();
    const auto block = kvx::RenderedPixels();
    ASSERT_FALSE(pictures.empty());
    std::vector<QSize> sizesDone;
    size_t end = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const kvx::RenderedPicture& picture = pictures[i];
        SCOPED_TRACE(QString::fromStdU16String(std::u16string(picture.name)).toStdString() + " " +
                     std::to_string(picture.width) + "x" + std::to_string(picture.height));
        EXPECT_GE(picture.offset, end);
        end = size_t{picture.offset} + picture.bytes;
        EXPECT_LE(end, block.size());
        if (picture.firstScreen) {
            EXPECT_TRUE(i == 0 || pictures[i - 1].firstScreen)
                << "a first screen's picture after others";
            continue;
        }
        const QSize size(picture.width, picture.height);
        if (i == 0 || pictures[i - 1].firstScreen ||
            QSize(pictures[i - 1].width, pictures[i - 1].height) != size) {
            EXPECT_EQ(std::count(sizesDone.begin(), sizesDone.end(), size), 0)
                << "the size's pictures are not together";
            sizesDone.push_back(size);
        }
    }
}

// Runs give back the very words they were made from, at the lengths where a
// piece ends or changes kind; runs that make more or fewer words than the
// picture has, or end inside a piece, are refused.
TEST(PixelRunsTest, WordsComeBackAsTheyWentInAndBrokenRunsAreRefused) {
    const auto repeated = [](uint32_t word, size_t count) {
        return std::vector<uint32_t>(count, word);
    };
    std::vector<uint32_t> mixed;
    for (uint32_t i = 0; i < 300; ++i)
        mixed.push_back(i % 7 < 3 ? 0xff102030u : 0x80000000u + i);
    const std::vector<std::vector<uint32_t>> cases = {
        {},
        {0x01020304},
        {5, 5},
        {5, 5, 5},
        repeated(0xffffffff, 128),
        repeated(0xffffffff, 129),
        repeated(0, 300),
        mixed,
    };
    for (const auto& words : cases) {
        SCOPED_TRACE(words.size());
        const std::vector<uint8_t> runs = kvx::pixelruns::Encode(words);
        std::vector<uint32_t> back(words.size(), 0xdeadbeef);
        EXPECT_TRUE(kvx::pixelruns::Decode(runs, back));
        EXPECT_EQ(back, words);
        std::vector<uint32_t> longer(words.size() + 1);
        EXPECT_FALSE(kvx::pixelruns::Decode(runs, longer));
        if (words.empty())
            continue;
        std::vector<uint32_t> shorter(words.size() - 1);
        EXPECT_FALSE(kvx::pixelruns::Decode(runs, shorter));
        EXPECT_FALSE(kvx::pixelruns::Decode(std::span(runs).first(runs.size() - 1), back));
    }
    // A picture's tile of even rows takes a fraction of its words' bytes.
    EXPECT_LT(kvx::pixelruns::Encode(repeated(0xff336699, 84 * 79)).size(), 84 * 79 * 4 / 50);
}

TEST_F(PicturesTest, NamesWithoutAPictureGiveNone) {
    for (const char16_t* name : {u"", u"NOSUCHPICTURE", u"GOMMED", u"../pictures/GOMMEU"})
        EXPECT_FALSE(kvx::Picture::Load(name)) << QString::fromUtf16(name).toStdString();
}

} // namespace
