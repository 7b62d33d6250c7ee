#include "shell/window/chord_key.h"

#include <QChar>

#include <map>

namespace ostrelka::shell {
namespace {

// X keycodes (evdev codes plus 8, also under Wayland's xkb) of a US keyboard, named by what it
// prints on them: the positional keys, and the letters of layouts that write no Latin letters.
const std::map<std::string, quint32>& us_keycodes() {
    static const std::map<std::string, quint32> positions = {
        {"1", 10}, {"2", 11}, {"3", 12}, {"4", 13}, {"5", 14}, {"6", 15},  {"7", 16},
        {"8", 17}, {"9", 18}, {"0", 19}, {"-", 20}, {"=", 21}, {"Q", 24},  {"W", 25},
        {"E", 26}, {"R", 27}, {"T", 28}, {"Y", 29}, {"U", 30}, {"I", 31},  {"O", 32},
        {"P", 33}, {"[", 34}, {"]", 35}, {"A", 38}, {"S", 39}, {"D", 40},  {"F", 41},
        {"G", 42}, {"H", 43}, {"J", 44}, {"K", 45}, {"L", 46}, {"Z", 52},  {"X", 53},
        {"C", 54}, {"V", 55}, {"B", 56}, {"N", 57}, {"M", 58}, {"F4", 70},
    };
    return positions;
}

std::optional<char> us_letter_at(quint32 keycode) {
    for (const auto& [name, position] : us_keycodes()) {
        if (position == keycode && name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
            return name[0];
        }
    }
    return std::nullopt;
}

// A letter of a script other than Latin: the layout writes that script. Latin letters outside
// A–Z (ö, ş, ğ, é) say the layout is a Latin one whose key simply has no chord letter.
bool writes_another_script(int qt_key) {
    if (qt_key <= 0 || qt_key > 0xFFFF) return false;
    const QChar produced(static_cast<char16_t>(qt_key));
    return produced.isLetter() && produced.script() != QChar::Script_Latin;
}

}  // namespace

std::optional<char> chord_letter(const QKeyEvent& press) {
    // Qt gives the letter the active layout writes, upper case; with Ctrl held it already takes a
    // Latin letter from another layout group where the active one writes none.
    const int key = press.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char>(key);
    if (writes_another_script(key)) return us_letter_at(press.nativeScanCode());
    return std::nullopt;
}

std::optional<ChordKey> ChordKey::for_shortcut(const std::string& key) {
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return ChordKey(key[0]);
    const auto position = us_keycodes().find(key);
    if (position == us_keycodes().end()) return std::nullopt;
    return ChordKey(position->second);
}

bool ChordKey::matches(const QKeyEvent& press) const {
    if (letter_ != 0) return chord_letter(press) == letter_;
    return press.nativeScanCode() == keycode_;
}

}  // namespace ostrelka::shell
