// Generates the program's bitmaps and icons, and the resource list that packs them.
//   artgen <out-dir>             bitmaps/*.bmp, icons/*.png and artwork.qrc under <out-dir>
//   artgen --preview <out-dir>   a PNG of each window's artwork, for review
#include "Artwork.h"
#include "BmpWriter.h"
#include "Preview.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

using ImageWriter = bool (*)(const QImage&, const QString&);

bool writePng(const QImage& image, const QString& path)
{
    return image.save(path, "PNG");
}

// Creates folder under dir and writes each image as folder/name+suffix with the given writer,
// recording that relative path for the resource list. The first failed write stops it, leaving
// earlier files in place and later paths unrecorded.
bool writeImages(const QString& dir, const QString& folder, const QString& suffix,
                 const std::vector<art::NamedImage>& images, ImageWriter write,
                 QStringList& qrcPaths)
{
    if (!QDir(dir).mkpath(folder))
        return false;
    for (const auto& [name, image] : images) {
        const QString relative = folder + QLatin1Char('/') + name + suffix;
        if (!write(image, dir + QLatin1Char('/') + relative))
            return false;
        qrcPaths << relative;
    }
    return true;
}

bool writeQrc(const QString& dir, const QStringList& paths)
{
    QFile file(dir + QStringLiteral("/artwork.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    // Each path is relative to dir, where the qrc file sits, because rcc resolves file entries
    // against the qrc's own folder.
    out << "<RCC>\n  <qresource prefix=\"/\">\n";
    for (const QString& path : paths)
        out << "    <file>" << path << "</file>\n";
    out << "  </qresource>\n</RCC>\n";
    return out.status() == QTextStream::Ok;
}

int fail(const char* what)
{
    std::fprintf(stderr, "artgen: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A QGuiApplication rather than a QCoreApplication, because painting text with QPainter needs
    // the GUI font system.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Preview mode takes exactly two arguments after the program name; any count other than that
    // or one is a usage error.
    if (args.size() == 3 && args[1] == QLatin1String("--preview"))
        return art::writePreviews(args[2]) ? 0 : fail("cannot write the previews");
    if (args.size() != 2)
        return fail("usage: artgen <out-dir> | artgen --preview <out-dir>");

    const QString dir = args[1];
    QStringList qrcPaths;
    // Bitmaps are written before icons, and the || short-circuits, so the icons are skipped once a
    // bitmap fails. The qrc is written only when every image is.
    if (!writeImages(dir, QStringLiteral("bitmaps"), QStringLiteral(".bmp"), art::allBitmaps(),
                     art::writeBmp, qrcPaths) ||
        !writeImages(dir, QStringLiteral("icons"), QStringLiteral(".png"), art::allIcons(),
                     writePng, qrcPaths))
        return fail("cannot write the images");
    return writeQrc(dir, qrcPaths) ? 0 : fail("cannot write artwork.qrc");
}
