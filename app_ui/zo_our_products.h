#pragma once

#include "app/i_zo_our_products.h"
#include "app/i_zo_query_interface.h"

#include <memory>

// The products catalogue: the maker's products by code, and where an installed copy lives. The
// installation of a built-in product is recorded under Software\<maker>\<name> of the current
// user's registry: its default value is the folder and "program_exe_name" the program's file name.
// Main thread.
class ZoOurProducts final : public IZoOurProducts {
public:
    explicit ZoOurProducts(IZoQueryInterface* registry);
    ~ZoOurProducts() override;
    ZoOurProducts(const ZoOurProducts&) = delete;
    ZoOurProducts& operator=(const ZoOurProducts&) = delete;

    void ListProducts(std::vector<ProductInfo>& products) override;
    bool GetProductName(const std::string& code, std::wstring& name, int* category) override;
    bool IsProductInstalled(const std::string& code) override;
    // The product version stamped into the installed program (platform/file_product_version.h).
    bool GetProductVersion(const std::string& code, int& major, int& minor, int& build) override;
    bool GetProductExePath(const std::string& code, std::wstring& path) override;
    // Null for an installed product (programs here carry no icons); otherwise the icon resource of
    // its catalogue row, 16 or 32 pixels square.
    HICON GetProductIcon(const std::string& code, bool smallIcon) override;
    void GetProductUrl(std::wstring& url, int kind, const std::string& code) override;
    void AddProduct(const std::string& code, const std::wstring& name, int category,
                    const std::wstring& registryKeyPath, bool useCurrentUser,
                    const std::wstring& programFileName) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
