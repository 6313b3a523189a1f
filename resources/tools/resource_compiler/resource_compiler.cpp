// Build-time tool: turns a resource script (dialogs, menus, accelerator tables, string tables,
// bitmaps, icons and toolbars) into C++ that defines the ResourceTable of the program or of a
// language library.
//
//   resource_compiler <script> <out.cpp> program <function-name>
//   resource_compiler <script> <out.cpp> library
//
// Script lines (blank lines and lines starting with "#" are skipped; texts are "quoted" UTF-8 with
// \" \\ \n \t escapes; styles are names or numbers joined by "|"):
//   STRING <id> "<text>"
//   DIALOG <id> <x> <y> <cx> <cy> <style> <exstyle> "<caption>"
//     CONTROL <class> <id> <x> <y> <cx> <cy> <style> "<text>"
//   END
//   MENU <id>
//     POPUP "<text>" [<flags>] ... END
//     ITEM <id> "<text>" [<flags>]
//     SEPARATOR
//   END
//   ACCEL <table-id> <modifiers> <key> <command>     (modifiers: CTRL|SHIFT|ALT or NONE; key: a
//                                                     letter, digit or a virtual-key number)
//   BITMAP <id> "<pixel source>"
//   DATA <id> <type> "<file>"                         (the file's bytes as they are, found by
//                                                      FindResourceW under the type name)
//   ICON <id> "<pixel source>" ["<pixel source>" ...]  (one image for each size)
//   TOOLBAR <id> <image width> <image height>
//     BUTTON <command>
//     SEPARATOR
//   END
//
// Pixel sources are named relative to the script's folder (images/make_images.py writes them and
// describes their form); their pixels become 32-bit 0xAARRGGBB words.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::map<std::string, unsigned long> kNames = {
    {"WS_OVERLAPPED", 0x0},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_EX_CONTROLPARENT", 0x00010000},
    {"WS_EX_TOOLWINDOW", 0x80},
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_CONTROL", 0x400},
    {"DS_CENTER", 0x800},
    {"BS_PUSHBUTTON", 0x0},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_GROUPBOX", 0x7},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"SS_LEFT", 0x0},
    {"SS_CENTER", 0x1},
    {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},
    {"SS_NOTIFY", 0x100},
    {"ES_MULTILINE", 0x4},
    {"ES_AUTOHSCROLL", 0x80},
    {"ES_READONLY", 0x800},
    {"ES_WANTRETURN", 0x1000},
    {"LBS_NOTIFY", 0x1},
    {"CBS_DROPDOWN", 0x2},
    {"CBS_DROPDOWNLIST", 0x3},
    {"LVS_REPORT", 0x1},
    {"LVS_SINGLESEL", 0x4},
    {"LVS_SHOWSELALWAYS", 0x8},
    {"PBS_MARQUEE", 0x8},
    {"TBS_BOTH", 0x8},
    {"TBS_NOTICKS", 0x10},
    {"TBS_ENABLESELRANGE", 0x20},
    {"MF_GRAYED", 0x1},
    {"MF_DISABLED", 0x2},
    {"MF_CHECKED", 0x8},
    {"MFT_RADIOCHECK", 0x200},
    {"MFT_RIGHTJUSTIFY", 0x4000},
    {"ES_NOHIDESEL", 0x100},
    {"SS_SUNKEN", 0x1000},
    {"LVS_NOCOLUMNHEADER", 0x4000},
    {"CTRL", 0x08},
    {"SHIFT", 0x04},
    {"ALT", 0x10},
    {"NONE", 0x0},
};

struct Failure {
    std::string what;
};

class Lexer {
public:
    Lexer(const std::string& line, int number) : line_(line), number_(number) {}

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= line_.size();
    }

    std::string Word() {
        SkipBlanks();
        std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t') ++pos_;
        if (start == pos_) Fail("a value is missing");
        return line_.substr(start, pos_ - start);
    }

    long Number() {
        std::string w = Word();
        try {
            return std::stol(w, nullptr, 0);
        } catch (...) {
            Fail("\"" + w + "\" is not a number");
        }
        return 0;
    }

    unsigned long Flags() {
        std::string w = Word();
        unsigned long value = 0;
        std::stringstream parts(w);
        std::string part;
        while (std::getline(parts, part, '|')) {
            auto it = kNames.find(part);
            if (it != kNames.end()) {
                value |= it->second;
                continue;
            }
            try {
                value |= std::stoul(part, nullptr, 0);
            } catch (...) {
                Fail("unknown style \"" + part + "\"");
            }
        }
        return value;
    }

    // The quoted text, re-escaped for a C++ wide literal.
    std::string Text() {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"') Fail("a quoted text is missing");
        ++pos_;
        std::string out;
        while (pos_ < line_.size() && line_[pos_] != '"') {
            char c = line_[pos_++];
            if (c == '\\' && pos_ < line_.size()) {
                char e = line_[pos_++];
                if (e != '"' && e != '\\' && e != 'n' && e != 't') Fail("unknown escape");
                out += '\\';
                out += e;
            } else {
                out += c;
            }
        }
        if (pos_ >= line_.size()) Fail("the text is not closed");
        ++pos_;
        return out;
    }

    [[noreturn]] void Fail(const std::string& what) {
        throw Failure{"line " + std::to_string(number_) + ": " + what};
    }

private:
    void SkipBlanks() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    }
    std::string line_;
    int number_;
    std::size_t pos_ = 0;
};

std::string Wide(const std::string& escaped) { return "L\"" + escaped + "\""; }

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads a pixel source: "ZPM <width> <height> <characters a pixel>", the colours ("<code>
// #AARRGGBB"), "PIXELS", then one line of codes a row; "#" lines are comments.
Image ReadPixelSource(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Failure{path + ": cannot be read"};
    Image image;
    int perPixel = 0;
    std::map<std::string, std::uint32_t> colours;
    enum class Part { kHeader, kColours, kRows } part = Part::kHeader;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        throw Failure{path + ":" + std::to_string(number) + ": " + what};
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (part != Part::kRows && (line.empty() || line[0] == '#')) continue;
        std::istringstream words(line);
        if (part == Part::kHeader) {
            std::string magic;
            words >> magic >> image.width >> image.height >> perPixel;
            if (magic != "ZPM" || !words || image.width <= 0 || image.height <= 0 ||
                image.width > 4096 || image.height > 4096 || perPixel < 1 || perPixel > 4)
                fail("\"ZPM <width> <height> <characters a pixel>\" expected");
            part = Part::kColours;
        } else if (part == Part::kColours) {
            if (line == "PIXELS") {
                part = Part::kRows;
                continue;
            }
            std::string code = line.substr(0, static_cast<std::size_t>(perPixel));
            std::string value;
            std::istringstream rest(line.substr(code.size()));
            rest >> value;
            if (code.size() != static_cast<std::size_t>(perPixel) || value.size() != 9 ||
                value[0] != '#')
                fail("\"<code> #AARRGGBB\" expected");
            try {
                std::size_t used = 0;
                colours[code] = static_cast<std::uint32_t>(std::stoul(value.substr(1), &used, 16));
                if (used != 8) fail("bad colour");
            } catch (const std::logic_error&) {
                fail("bad colour");
            }
        } else {
            if (static_cast<int>(image.pixels.size()) == image.width * image.height) {
                if (!line.empty()) fail("more rows than the height");
                continue;
            }
            if (line.size() != static_cast<std::size_t>(image.width * perPixel))
                fail("a row of the wrong length");
            for (std::size_t x = 0; x < line.size(); x += static_cast<std::size_t>(perPixel)) {
                auto it = colours.find(line.substr(x, static_cast<std::size_t>(perPixel)));
                if (it == colours.end()) fail("a pixel of no listed colour");
                image.pixels.push_back(it->second);
            }
        }
    }
    if (static_cast<int>(image.pixels.size()) != image.width * image.height)
        fail("fewer rows than the height");
    return image;
}

std::string Folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: resource_compiler <script> <out.cpp> program <function> | library\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string mode = argv[3];
    std::ostringstream strings, dialogs, items, menus, menuItems, accels;
    std::ostringstream pixels, images, bitmaps, icons, toolbarItems, toolbars, dataBytes, data;
    int imageCount = 0, bitmapCount = 0, iconCount = 0, toolbarCount = 0, toolbarItemCount = 0,
        dataCount = 0;
    // Writes the image's pixels and its entry in kImages; answers its index there.
    auto emitImage = [&](const Image& image) {
        pixels << "const std::uint32_t kPixels" << imageCount << "[] = {";
        char word[16];
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            std::snprintf(word, sizeof word, "0x%08Xu,", static_cast<unsigned>(image.pixels[i]));
            pixels << (i % 10 == 0 ? "\n    " : " ") << word;
        }
        pixels << "};\n";
        images << "    {" << image.width << ", " << image.height << ", kPixels" << imageCount
               << "},\n";
        return imageCount++;
    };
    const std::string scriptFolder = Folder(argv[1]);
    std::map<long, std::vector<std::string>> accelEntries;
    int stringCount = 0, dialogCount = 0, menuCount = 0, itemIndex = 0, menuOffset = 0;
    std::string line;
    int number = 0;
    try {
        enum class Block { kNone, kDialog, kMenu, kToolbar } block = Block::kNone;
        long toolbarId = 0, toolbarCx = 0, toolbarCy = 0;
        int firstToolbarItem = 0;
        long dialogId = 0, x = 0, y = 0, cx = 0, cy = 0;
        unsigned long style = 0, exStyle = 0;
        std::string caption;
        int firstItem = 0;
        long menuId = 0;
        std::vector<std::string> menuLines;
        std::vector<int> lastAtLevel;  // index of the latest entry at each open level
        auto emitMenuEntry = [&](const std::string& flags, long id, const std::string& text) {
            if (!lastAtLevel.empty()) lastAtLevel.back() = static_cast<int>(menuLines.size());
            menuLines.push_back("{" + flags + ", " + std::to_string(id) + "u, " + text + "}");
        };
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Lexer lex(line, number);
            if (lex.AtEnd()) continue;
            std::string word = lex.Word();
            if (word[0] == '#') continue;
            if (block == Block::kNone) {
                if (word == "STRING") {
                    long id = lex.Number();
                    strings << "    {" << id << "u, " << Wide(lex.Text()) << "},\n";
                    ++stringCount;
                } else if (word == "DIALOG") {
                    dialogId = lex.Number();
                    x = lex.Number();
                    y = lex.Number();
                    cx = lex.Number();
                    cy = lex.Number();
                    style = lex.Flags();
                    exStyle = lex.Flags();
                    caption = lex.Text();
                    firstItem = itemIndex;
                    block = Block::kDialog;
                } else if (word == "MENU") {
                    menuId = lex.Number();
                    menuLines.clear();
                    lastAtLevel.assign(1, -1);
                    block = Block::kMenu;
                } else if (word == "ACCEL") {
                    long table = lex.Number();
                    unsigned long mods = lex.Flags() | 0x01;
                    std::string key = lex.Word();
                    long command = lex.Number();
                    std::string keyValue = key.size() == 1 ? "'" + key + "'" : key;
                    accelEntries[table].push_back("{" + std::to_string(mods) + ", " + keyValue +
                                                  ", " + std::to_string(command) + "}");
                } else if (word == "BITMAP") {
                    long id = lex.Number();
                    int image = emitImage(ReadPixelSource(scriptFolder + lex.Text()));
                    bitmaps << "    {" << id << ", kImages + " << image << "},\n";
                    ++bitmapCount;
                } else if (word == "DATA") {
                    long id = lex.Number();
                    std::string type = lex.Word();
                    std::string path = scriptFolder + lex.Text();
                    std::ifstream file(path, std::ios::binary);
                    if (!file) lex.Fail(path + ": cannot be read");
                    const std::string bytes((std::istreambuf_iterator<char>(file)),
                                            std::istreambuf_iterator<char>());
                    dataBytes << "const unsigned char kData" << dataCount << "[] = {";
                    for (std::size_t i = 0; i < bytes.size(); ++i)
                        dataBytes << (i % 16 == 0 ? "\n    " : " ")
                                  << static_cast<unsigned>(static_cast<unsigned char>(bytes[i]))
                                  << ",";
                    dataBytes << "0};\n";
                    data << "    {" << id << ", L\"" << type << "\", kData" << dataCount << ", "
                         << bytes.size() << "},\n";
                    ++dataCount;
                } else if (word == "ICON") {
                    long id = lex.Number();
                    int first = -1, count = 0;
                    do {
                        int image = emitImage(ReadPixelSource(scriptFolder + lex.Text()));
                        if (first < 0) first = image;
                        ++count;
                    } while (!lex.AtEnd());
                    icons << "    {" << id << ", kImages + " << first << ", " << count << "},\n";
                    ++iconCount;
                } else if (word == "TOOLBAR") {
                    toolbarId = lex.Number();
                    toolbarCx = lex.Number();
                    toolbarCy = lex.Number();
                    if (toolbarCx <= 0 || toolbarCy <= 0)
                        lex.Fail("the image size must be positive");
                    firstToolbarItem = toolbarItemCount;
                    block = Block::kToolbar;
                } else {
                    lex.Fail("unknown record \"" + word + "\"");
                }
            } else if (block == Block::kToolbar) {
                if (word == "BUTTON" || word == "SEPARATOR") {
                    long command = word == "BUTTON" ? lex.Number() : 0;
                    if (word == "BUTTON" && (command <= 0 || command > 0xFFFF))
                        lex.Fail("a command id is 1..65535");
                    toolbarItems << "    " << command << ",\n";
                    ++toolbarItemCount;
                } else if (word == "END") {
                    toolbars << "    {" << toolbarId << ", " << toolbarCx << ", " << toolbarCy
                             << ", kToolbarItems + " << firstToolbarItem << ", "
                             << (toolbarItemCount - firstToolbarItem) << "},\n";
                    ++toolbarCount;
                    block = Block::kNone;
                } else {
                    lex.Fail("BUTTON, SEPARATOR or END expected");
                }
            } else if (block == Block::kDialog) {
                if (word == "END") {
                    dialogs << "    {" << dialogId << ", " << style << "u, " << exStyle << "u, "
                            << x << ", " << y << ", " << cx << ", " << cy << ", " << Wide(caption)
                            << ", L\"MS Shell Dlg\", 8, kItems + " << firstItem << ", "
                            << (itemIndex - firstItem) << "},\n";
                    ++dialogCount;
                    block = Block::kNone;
                } else if (word == "CONTROL") {
                    std::string cls = lex.Word();
                    long id = lex.Number();
                    long ix = lex.Number(), iy = lex.Number(), icx = lex.Number(),
                         icy = lex.Number();
                    unsigned long istyle = lex.Flags();
                    std::string text = lex.Text();
                    items << "    {L\"" << cls << "\", " << Wide(text) << ", " << id << ", "
                          << istyle << "u, 0u, " << ix << ", " << iy << ", " << icx << ", " << icy
                          << "},\n";
                    ++itemIndex;
                } else {
                    lex.Fail("CONTROL or END expected");
                }
            } else {
                if (word == "POPUP") {
                    std::string text = lex.Text();
                    unsigned long flags = 0x10 | (lex.AtEnd() ? 0 : lex.Flags());
                    emitMenuEntry(std::to_string(flags) + "u", 0, Wide(text));
                    lastAtLevel.push_back(-1);
                } else if (word == "ITEM") {
                    long id = lex.Number();
                    std::string text = lex.Text();
                    unsigned long flags = lex.AtEnd() ? 0 : lex.Flags();
                    emitMenuEntry(std::to_string(flags) + "u", id, Wide(text));
                } else if (word == "SEPARATOR") {
                    emitMenuEntry("0x800u", 0, "nullptr");
                } else if (word == "END") {
                    // Mark the last entry of the level with MF_END (0x80).
                    int last = lastAtLevel.back();
                    if (last >= 0)
                        menuLines[static_cast<std::size_t>(last)].replace(1, 0, "0x80u | ");
                    lastAtLevel.pop_back();
                    if (lastAtLevel.empty()) {
                        menus << "    {" << menuId << ", kMenuItems + " << menuOffset << ", "
                              << menuLines.size() << "},\n";
                        menuItems << "    // menu " << menuId << "\n";
                        for (auto& m : menuLines) menuItems << "    " << m << ",\n";
                        menuOffset += static_cast<int>(menuLines.size());
                        ++menuCount;
                        block = Block::kNone;
                    }
                } else {
                    lex.Fail("POPUP, ITEM, SEPARATOR or END expected");
                }
            }
        }
        if (block != Block::kNone) throw Failure{"the last block has no END"};
    } catch (const Failure& failure) {
        std::cerr << argv[1] << ": " << failure.what << "\n";
        return 1;
    }
    std::ostringstream out;
    out << "// Made by resource_compiler from " << argv[1] << "; do not edit.\n";
    out << "#include \"platform/resource_module.h\"\n\n#include <cstdint>\n\nnamespace {\n\n";
    out << "const StringTemplate kStrings[] = {\n" << strings.str() << "    {0u, nullptr}};\n";
    out << "const DialogItemTemplate kItems[] = {\n" << items.str() << "    {}};\n";
    out << "const DialogTemplate kDialogs[] = {\n" << dialogs.str() << "    {}};\n";
    out << "const MenuItemTemplate kMenuItems[] = {\n" << menuItems.str() << "    {}};\n";
    out << "const MenuTemplate kMenus[] = {\n" << menus.str() << "    {}};\n";
    std::ostringstream accelTables;
    int accelCount = 0;
    for (auto& [table, entries] : accelEntries) {
        out << "const ACCEL kAccel" << table << "[] = {\n";
        for (auto& e : entries) out << "    " << e << ",\n";
        out << "};\n";
        accelTables << "    {" << table << ", kAccel" << table << ", " << entries.size() << "},\n";
        ++accelCount;
    }
    out << "const AcceleratorTemplate kAccels[] = {\n" << accelTables.str() << "    {}};\n";
    out << pixels.str();
    out << "const ImageTemplate kImages[] = {\n" << images.str() << "    {}};\n";
    out << "const BitmapTemplate kBitmaps[] = {\n" << bitmaps.str() << "    {}};\n";
    out << "const IconTemplate kIcons[] = {\n" << icons.str() << "    {}};\n";
    out << "const WORD kToolbarItems[] = {\n" << toolbarItems.str() << "    0};\n";
    out << "const ToolbarTemplate kToolbars[] = {\n" << toolbars.str() << "    {}};\n";
    out << dataBytes.str();
    out << "const DataTemplate kData[] = {\n" << data.str() << "    {}};\n";
    out << "const ResourceTable kTable = {kDialogs, " << dialogCount << ", kMenus, " << menuCount
        << ", kAccels, " << accelCount << ", kStrings, " << stringCount << ", kBitmaps, "
        << bitmapCount << ", kIcons, " << iconCount << ", kToolbars, " << toolbarCount
        << ", kData, " << dataCount << "};\n\n}  // namespace\n\n";
    if (mode == "program" && argc >= 5) {
        out << "const ResourceTable* " << argv[4] << "() { return &kTable; }\n";
    } else {
        out << "extern \"C\" __attribute__((visibility(\"default\"))) const ResourceTable* "
               "zo_resource_table() {\n"
            << "    return &kTable;\n}\n";
    }
    std::ofstream file(argv[2]);
    file << out.str();
    return file ? 0 : 1;
}
