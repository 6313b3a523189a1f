// Build-time tool: turns a resource script (dialogs, menus, accelerator tables, string tables) into
// C++ that defines the ResourceTable of the program or of a language library.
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
//     POPUP "<text>" ... END
//     ITEM <id> "<text>" [<flags>]
//     SEPARATOR
//   END
//   ACCEL <table-id> <modifiers> <key> <command>     (modifiers: CTRL|SHIFT|ALT or NONE; key: a
//                                                     letter, digit or a virtual-key number)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::map<std::string, unsigned long> kNames = {
    {"WS_OVERLAPPED", 0x0}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000}, {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
    {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_DLGMODALFRAME", 0x1},
    {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2}, {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4}, {"BS_GROUPBOX", 0x7}, {"BS_AUTORADIOBUTTON", 0x9},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_NOTIFY", 0x100},
    {"ES_MULTILINE", 0x4}, {"ES_AUTOHSCROLL", 0x80}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000},
    {"LBS_NOTIFY", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3}, {"LVS_REPORT", 0x1}, {"LVS_SINGLESEL", 0x4},
    {"LVS_SHOWSELALWAYS", 0x8}, {"PBS_MARQUEE", 0x8},
    {"MF_GRAYED", 0x1}, {"MF_DISABLED", 0x2}, {"MF_CHECKED", 0x8}, {"MFT_RADIOCHECK", 0x200},
    {"CTRL", 0x08}, {"SHIFT", 0x04}, {"ALT", 0x10}, {"NONE", 0x0},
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
    std::map<long, std::vector<std::string>> accelEntries;
    int stringCount = 0, dialogCount = 0, menuCount = 0, itemIndex = 0, menuOffset = 0;
    std::string line;
    int number = 0;
    try {
        enum class Block { kNone, kDialog, kMenu } block = Block::kNone;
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
                    accelEntries[table].push_back("{" + std::to_string(mods) + ", " + keyValue + ", " +
                                                  std::to_string(command) + "}");
                } else {
                    lex.Fail("unknown record \"" + word + "\"");
                }
            } else if (block == Block::kDialog) {
                if (word == "END") {
                    dialogs << "    {" << dialogId << ", " << style << "u, " << exStyle << "u, " << x << ", " << y << ", "
                            << cx << ", " << cy << ", " << Wide(caption) << ", L\"MS Shell Dlg\", 8, kItems + "
                            << firstItem << ", " << (itemIndex - firstItem) << "},\n";
                    ++dialogCount;
                    block = Block::kNone;
                } else if (word == "CONTROL") {
                    std::string cls = lex.Word();
                    long id = lex.Number();
                    long ix = lex.Number(), iy = lex.Number(), icx = lex.Number(), icy = lex.Number();
                    unsigned long istyle = lex.Flags();
                    std::string text = lex.Text();
                    items << "    {L\"" << cls << "\", " << Wide(text) << ", " << id << ", " << istyle << "u, 0u, " << ix
                          << ", " << iy << ", " << icx << ", " << icy << "},\n";
                    ++itemIndex;
                } else {
                    lex.Fail("CONTROL or END expected");
                }
            } else {
                if (word == "POPUP") {
                    std::string text = lex.Text();
                    emitMenuEntry("0x10u", 0, Wide(text));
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
                    if (last >= 0) menuLines[static_cast<std::size_t>(last)].replace(1, 0, "0x80u | ");
                    lastAtLevel.pop_back();
                    if (lastAtLevel.empty()) {
                        menus << "    {" << menuId << ", kMenuItems + " << menuOffset << ", " << menuLines.size()
                              << "},\n";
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
    out << "#include \"platform/resource_module.h\"\n\nnamespace {\n\n";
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
    out << "const ResourceTable kTable = {kDialogs, " << dialogCount << ", kMenus, " << menuCount << ", kAccels, "
        << accelCount << ", kStrings, " << stringCount << "};\n\n}  // namespace\n\n";
    if (mode == "program" && argc >= 5) {
        out << "const ResourceTable* " << argv[4] << "() { return &kTable; }\n";
    } else {
        out << "extern \"C\" __attribute__((visibility(\"default\"))) const ResourceTable* zo_resource_table() {\n"
            << "    return &kTable;\n}\n";
    }
    std::ofstream file(argv[2]);
    file << out.str();
    return file ? 0 : 1;
}
