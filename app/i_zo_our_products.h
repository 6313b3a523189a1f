#pragma once

#include "app/component_accessor.h"
#include "platform/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry of the products list.
struct ProductInfo {
    std::int32_t category = 0;
    std::string code;
    std::wstring name;
    bool custom = false;
};

// Kinds of web page of a product.
enum ProductUrlKind : int {
    ProductUrlHelp = 0,
    ProductUrlTutorials = 1,
    ProductUrlLearnMore = 2,
    ProductUrlDownload = 3,
    ProductUrlPromotion = 4,
};

// The maker's products by short code ("TSP", "RS"...): names, installed programs, icons and web
// pages. Codes compare exactly; the first record of a code wins. Main thread.
class IZoOurProducts {
public:
    // Emptied first.
    virtual void ListProducts(std::vector<ProductInfo>& products) = 0;
    // False for an unknown code; the outputs are then left alone. category may be null.
    virtual bool GetProductName(const std::string& code, std::wstring& name, int* category) = 0;
    virtual bool IsProductInstalled(const std::string& code) = 0;
    virtual bool GetProductVersion(const std::string& code, int& major, int& minor, int& build) = 0;
    // True when the product's program file exists. When false, path is left alone (no installation
    // recorded), holds the installation folder alone (no program name recorded) or the composed
    // program path (file missing): callers that look beside the program rely on these three.
    virtual bool GetProductExePath(const std::string& code, std::wstring& path) = 0;
    // Owned by the caller; null when there is no icon.
    virtual HICON GetProductIcon(const std::string& code, bool smallIcon) = 0;
    // Empty for an unknown kind. An empty code means this program.
    virtual void GetProductUrl(std::wstring& url, int kind, const std::string& code) = 0;
    virtual void AddProduct(const std::string& code, const std::wstring& name, int category,
                            const std::wstring& registryKeyPath, bool useCurrentUser,
                            const std::wstring& programFileName) = 0;
    virtual ~IZoOurProducts() = default;
};

// Not final: test doubles derive from it and answer only what they need.
class ZoOurProductsEmpty : public IZoOurProducts {
public:
    void ListProducts(std::vector<ProductInfo>& products) override { products.clear(); }
    bool GetProductName(const std::string&, std::wstring&, int*) override { return false; }
    bool IsProductInstalled(const std::string&) override { return false; }
    bool GetProductVersion(const std::string&, int&, int&, int&) override { return false; }
    bool GetProductExePath(const std::string&, std::wstring&) override { return false; }
    HICON GetProductIcon(const std::string&, bool) override { return nullptr; }
    void GetProductUrl(std::wstring& url, int, const std::string&) override { url.clear(); }
    void AddProduct(const std::string&, const std::wstring&, int, const std::wstring&, bool,
                    const std::wstring&) override {}
};

template <>
struct ComponentTraits<IZoOurProducts> {
    static constexpr const char* kName = "ZoOurProducts";
    using Empty = ZoOurProductsEmpty;
};
