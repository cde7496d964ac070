// Build helper: writes the wizard's 32x32 window icon (XPM) as the PNG that
// desktops look for in the hicolor icon theme, so the two never differ.
//   pelmor_xpm_to_png <icon.xpm> <icon.png>

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: pelmor_xpm_to_png <icon.xpm> <icon.png>\n", stderr);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icon.isNull()) {
        std::fprintf(stderr, "pelmor_xpm_to_png: cannot read %s as XPM\n", argv[1]);
        return 1;
    }
    if (!icon.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "pelmor_xpm_to_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
