// The icon of a program file, which on this system is an image beside the program.

#include "platform/display/image_list_qt.h"
#include "platform/regular_file.h"
#include "platform/wide_path.h"

#include <QImage>

#include <filesystem>
#include <string>

namespace {

// An icon image is small; anything larger is not one and is not decoded.
constexpr std::size_t kMaxIconFileBytes = 4 * 1024 * 1024;

HICON IconOfSize(const QImage& image, int size) {
    return qtgdi::MakeIcon(image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32));
}

}  // namespace

UINT ExtractIconExW(const wchar_t* file, int index, HICON* large, HICON* small, UINT count) {
    if (large) *large = nullptr;
    if (small) *small = nullptr;
    if (!file || !*file || index != 0 || count == 0) return 0;
    std::filesystem::path icon = PathFromWide(file);
    icon.replace_extension(".png");
    std::string bytes;
    if (!ReadRegularFile(WideFromPath(icon), kMaxIconFileBytes, &bytes)) return 0;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size())) ||
        image.isNull())
        return 0;
    if (large) *large = IconOfSize(image, kLargeIconSize);
    if (small) *small = IconOfSize(image, kSmallIconSize);
    return 1;
}
