// Which shortcut key a key press is, from what Qt reports for it under each keyboard layout: the
// letter the layout writes, the US place of a letter key where the layout writes another script,
// and the position alone for digits and signs.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <optional>
#include <string>

#include "shell/window/chord_key.h"

namespace ostrelka::shell {
namespace {

// Ctrl held with the key at X keycode `keycode`, which Qt reports as `key`.
QKeyEvent ctrl_with(int key, quint32 keycode) {
    return QKeyEvent(QEvent::KeyPress, key, Qt::ControlModifier, keycode, 0, 0x4);
}

struct LetterCase {
    const char* layout;
    int key;
    quint32 keycode;
    std::optional<char> letter;
};

TEST(ChordLetter, FollowsTheLayoutOrTheUsPlaceWhereItWritesAnotherScript) {
    const LetterCase cases[] = {
        {"us z", Qt::Key_Z, 52, 'Z'},
        {"de z, on the US Y key", Qt::Key_Z, 29, 'Z'},
        {"de y, on the US Z key", Qt::Key_Y, 52, 'Y'},
        {"fr a, on the US Q key", Qt::Key_A, 24, 'A'},
        {"tr f z, on the US N key", Qt::Key_Z, 57, 'Z'},
        {"tr f ö, on the US X key: a Latin letter outside A-Z", 0xD6, 53, std::nullopt},
        {"tr f ş", 0x15E, 48, std::nullopt},
        {"fr comma, on the US M key", Qt::Key_Comma, 58, std::nullopt},
        {"ru я, on the US Z key", 0x42F, 52, 'Z'},
        {"ru т, on the US N key", 0x422, 57, 'N'},
        {"el ζ, on the US Z key", 0x396, 52, 'Z'},
        {"ru б, on the US comma key: no letter there", 0x411, 59, std::nullopt},
        {"F4", Qt::Key_F4, 70, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(chord_letter(ctrl_with(test.key, test.keycode)), test.letter) << test.layout;
    }
}

TEST(ChordKey, DigitsAndSignsMatchTheirPositionLettersTheirLetter) {
    const auto two = ChordKey::for_shortcut("2");
    const auto minus = ChordKey::for_shortcut("-");
    const auto z = ChordKey::for_shortcut("Z");
    ASSERT_TRUE(two && minus && z);

    EXPECT_TRUE(two->matches(ctrl_with(0xC9, 11)));                // fr: é on the 2 key
    EXPECT_FALSE(two->matches(ctrl_with(Qt::Key_2, 88)));          // the keypad's 2
    EXPECT_TRUE(minus->matches(ctrl_with(Qt::Key_Asterisk, 20)));  // tr: * right of 0
    EXPECT_FALSE(minus->matches(ctrl_with(Qt::Key_Minus, 15)));    // fr: - on the 6 key
    EXPECT_TRUE(z->matches(ctrl_with(Qt::Key_Z, 29)));             // de
    EXPECT_FALSE(z->matches(ctrl_with(Qt::Key_Y, 52)));            // de

    EXPECT_FALSE(ChordKey::for_shortcut("?"));
    EXPECT_FALSE(ChordKey::for_shortcut("F5"));
}

}  // namespace
}  // namespace ostrelka::shell
