// Which key of a shortcut a key press is. Letters follow the active keyboard layout: the key that
// writes Z is Z. Where the layout writes another script (Cyrillic, Greek, Arabic, …) its letter
// keys stand for the Latin letters a US keyboard has in their places, as keyboards of those
// countries print them. Digits of the main row, "[", "]", "=", "-" and F4 are keys by position
// whatever they write, so that the section and zoom chords stay where the hand knows them.
#pragma once

#include <QKeyEvent>

#include <optional>
#include <string>

namespace ostrelka::shell {

// A shortcut's key as the menu gives it ("A".."Z", "0".."9", "[", "]", "=", "-", "F4"), or nothing
// when the key press is none of those.
struct ChordKey {
    static std::optional<ChordKey> for_shortcut(const std::string& key);

    bool matches(const QKeyEvent& press) const;

  private:
    explicit ChordKey(char letter) : letter_(letter) {}
    explicit ChordKey(quint32 keycode) : keycode_(keycode) {}

    char letter_ = 0;  // 0 for a key bound by its position
    quint32 keycode_ = 0;
};

// The Latin letter a key press stands for in a chord ("A".."Z"), by the rule above.
std::optional<char> chord_letter(const QKeyEvent& press);

}  // namespace ostrelka::shell
