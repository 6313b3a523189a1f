/*
 * Keeps a list of products and answers questions about them: name, icon, web page, and whether and
 * where a copy is installed. The constructor fills the list with the built-in rows, and AddProduct
 * appends further ones behind them. Installation is never stored: GetProductExePath works it out
 * on each call from the registry and the file system, and the installed check, the version and the
 * icon all rest on its answer.
 */
#include "app_ui/zo_our_products.h"

#include "app/component_accessor.h"
#include "app/i_zo_program_info.h"
#include "app/text_convert.h"
#include "app/zo_registry.h"
#include "platform/display/win_image_list.h"
#include "platform/file_attributes.h"
#include "platform/file_product_version.h"
#include "platform/registry.h"
#include "platform/resource_module.h"

#include <cstdint>

namespace {

// One row of the list. Rows are built with positional braces, so the order of the fields matters.
// A built-in row leaves the file name and key path empty because both come from elsewhere; an
// added row carries them itself and has icon id 0.
struct ProductRecord {
    std::string code;
    std::int32_t category = 0;
    std::wstring name;
    bool builtIn = true;
    std::uint16_t iconId = 0;
    std::wstring programFileName;
    std::wstring registryKeyPath;
    bool useCurrentUser = true;
};

// Where the maker's web pages are reached, by product and kind of page.
constexpr wchar_t kRedirectBase[] = L"https://www.quorrin.example/go/";

}  // namespace

// The registry pointer is not owned and is used again on later calls, so it has to outlive the
// catalogue.
struct ZoOurProducts::Impl {
    std::vector<ProductRecord> records;
    IZoQueryInterface* registry = nullptr;

    // The first match wins: if AddProduct adds a second "RS", ListProducts shows both rows but
    // lookups stay with the built-in one. The result points into the vector, so it must not be
    // kept across an AddProduct, which may move the rows.
    const ProductRecord* Find(const std::string& code) const {
        for (const ProductRecord& record : records)
            if (record.code == code) return &record;
        return nullptr;
    }

    std::shared_ptr<IZoProgramInfo> Info() const {
        return ComponentAccessor<IZoProgramInfo>(registry, "ZoOurProducts").Get();
    }
};

ZoOurProducts::ZoOurProducts(IZoQueryInterface* registry) : impl_(std::make_unique<Impl>()) {
    impl_->registry = registry;
    // The companion player comes first and this program third; categories: 0 the player, 1 video,
    // 2 audio, 3 other products.
    const struct {
        const char* code;
        std::int32_t category;
        const wchar_t* name;
        std::uint16_t iconId;
    } kBuiltIn[] = {
        {"TSP", 0, L"Tonesphere", 11171},  {"FCR", 1, L"Framecraft", 11172},
        {"RS", 1, L"Reelsmith", 11178},    {"SCL", 1, L"Screenloom", 11173},
        {"DSW", 1, L"Discwright", 11174},  {"WVS", 2, L"Wavesmith", 11175},
        {"TPC", 2, L"Tapecatcher", 11176}, {"SDL", 2, L"Soundloom", 11177},
        {"PCT", 3, L"Pictoria", 11179},    {"CLV", 3, L"Cleanvault", 11180},
        {"SYW", 3, L"Syncwell", 11181},
    };
    // The first true marks the row as built-in, the last one selects the current user's registry.
    for (const auto& row : kBuiltIn)
        impl_->records.push_back(
            {row.code, row.category, row.name, true, row.iconId, {}, {}, true});
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
ZoOurProducts::~ZoOurProducts() = default;

void ZoOurProducts::ListProducts(std::vector<ProductInfo>& products) {
    products.clear();
    for (const ProductRecord& record : impl_->records)
        products.push_back({record.category, record.code, record.name, !record.builtIn});
}

// An unknown code leaves both outputs untouched; category may be null when the caller does not
// want it.
bool ZoOurProducts::GetProductName(const std::string& code, std::wstring& name, int* category) {
    const ProductRecord* record = impl_->Find(code);
    if (!record) return false;
    name = record->name;
    if (category) *category = record->category;
    return true;
}

bool ZoOurProducts::IsProductInstalled(const std::string& code) {
    std::wstring path;
    return GetProductExePath(code, path);
}

bool ZoOurProducts::GetProductVersion(const std::string& code, int& major, int& minor, int& build) {
    std::wstring program;
    if (!GetProductExePath(code, program)) return false;
    // The fourth number, the revision, is not wanted here.
    return GetFileProductVersion(program, &major, &minor, &build, nullptr);
}

// On false, path may already hold a folder or a file that is not there, so use it only after true.
bool ZoOurProducts::GetProductExePath(const std::string& code, std::wstring& path) {
    const ProductRecord* record = impl_->Find(code);
    if (!record) return false;
    // A built-in row's display name is also its key name: "RS" is looked up under the company's
    // key as "Reelsmith". Changing a name in the table therefore changes where its installation is
    // searched.
    const std::wstring keyPath = record->builtIn
                                     ? L"Software\\" +
                                           std::wstring(impl_->Info()->GetCompanyName()) + L"\\" +
                                           record->name
                                     : record->registryKeyPath;
    const HKEY root = !record->builtIn && !record->useCurrentUser ? HKEY_LOCAL_MACHINE
                                                                  : HKEY_CURRENT_USER;
    // Both values sit in the product's key itself: "" is its default value.
    const ZoRegistry store(keyPath, root);
    std::wstring folder;
    if (!store.ReadString(L"", folder)) return false;
    path = folder;
    std::wstring fileName = record->programFileName;
    // The value is read for built-in rows only; an added row keeps the file name given to
    // AddProduct.
    if (record->builtIn && !store.ReadString(L"program_exe_name", fileName)) return false;
    path += L"/" + fileName;
    // A registry entry whose program file has since gone, or that leads to a directory, counts as
    // not installed.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HICON ZoOurProducts::GetProductIcon(const std::string& code, bool smallIcon) {
    std::wstring program;
    if (GetProductExePath(code, program)) {
        // An installed product shows its program's own icon (win_image_list.h), or none.
        HICON icon = nullptr;
        // ExtractIconExW takes the large icon's slot before the small one's, so the two calls
        // differ only in which slot is null.
        const UINT found = smallIcon ? ExtractIconExW(program.c_str(), 0, nullptr, &icon, 1)
                                     : ExtractIconExW(program.c_str(), 0, &icon, nullptr, 1);
        return found == 1 ? icon : nullptr;
    }
    // Reached only when no installed copy was found. Added rows have icon id 0 and so give null
    // here.
    const ProductRecord* record = impl_->Find(code);
    if (!record || record->iconId == 0) return nullptr;
    const int size = smallIcon ? kSmallIconSize : kLargeIconSize;
    return static_cast<HICON>(LoadImageW(impl_->Info()->GetModule(),
                                         MAKEINTRESOURCEW(record->iconId), IMAGE_ICON, size, size,
                                         LR_DEFAULTCOLOR));
}

// An empty code stands for the running program itself. The code is not checked against the list,
// and url stays empty for an unknown kind.
void ZoOurProducts::GetProductUrl(std::wstring& url, int kind, const std::string& code) {
    url.clear();
    const std::wstring product = code.empty() ? std::wstring(impl_->Info()->GetProgramKey())
                                              : MultiByteToWide(code, kCodePageAnsi);
    if (product.empty()) return;
    const wchar_t* page = nullptr;
    // Each page text ends in "p=" because the product is simply appended: help for "RS" ends in
    // "help.php?p=RS".
    switch (kind) {
    case ProductUrlHelp: page = L"help.php?p="; break;
    case ProductUrlTutorials: page = L"tutorials.php?p="; break;
    case ProductUrlLearnMore: page = L"learn-more.php?p="; break;
    case ProductUrlDownload: page = L"download.php?p="; break;
    case ProductUrlPromotion: page = L"learn-more.php?act=promotion&p="; break;
    default: return;
    }
    url = std::wstring(kRedirectBase) + page + product;
}

void ZoOurProducts::AddProduct(const std::string& code, const std::wstring& name, int category,
                               const std::wstring& registryKeyPath, bool useCurrentUser,
                               const std::wstring& programFileName) {
    impl_->records.push_back(
        {code, category, name, false, 0, programFileName, registryKeyPath, useCurrentUser});
}
