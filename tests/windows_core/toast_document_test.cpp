#include "windows_core/toast_document.h"

#include <gtest/gtest.h>

namespace ostrelka::windows_core {
namespace {

TEST(ToastDocument, HoldsTitleAndTextAsElementContentSilently) {
    EXPECT_EQ(build_toast_document("Yeni görev", "Afiş tasarımı", 10),
              "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
              "<text id=\"1\">Yeni görev</text><text id=\"2\"/><text id=\"3\">Afiş tasarımı</text>"
              "</binding></visual><audio silent=\"true\"/></toast>");
    EXPECT_EQ(build_toast_document("Başlık", "", 6),
              "<toast duration=\"short\"><visual><binding template=\"ToastText04\">"
              "<text id=\"1\">Başlık</text><text id=\"2\"/><text id=\"3\"/>"
              "</binding></visual><audio silent=\"true\"/></toast>");
}

TEST(ToastDocument, MarkupInTheTitleStaysText) {
    const auto document =
        build_toast_document("</text><audio src=\"x\"/> & 'q' <![CDATA[", "a\x01<b>", 10);
    EXPECT_NE(document.find("<text id=\"1\">&lt;/text&gt;&lt;audio src=&quot;x&quot;/&gt; &amp; "
                            "&apos;q&apos; &lt;![CDATA[</text>"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<text id=\"3\">a&lt;b&gt;</text>"), std::string::npos) << document;
    EXPECT_EQ(document.find("<audio src"), std::string::npos);
}

TEST(ToastDocument, CharactersXmlCannotCarryNeverReachIt) {
    // U+FFFE, U+FFFF, a C0 control and a lone surrogate's bytes; tab and line feed stay.
    EXPECT_EQ(build_toast_document("a\xEF\xBF\xBE\xEF\xBF\xBF"
                                   "b\x1F\tc\n",
                                   "d\xED\xA0\x80"
                                   "e",
                                   10),
              "<toast duration=\"short\"><visual><binding template=\"ToastGeneric\">"
              "<text id=\"1\">ab\tc\n</text><text id=\"2\"/>"
              "<text id=\"3\">d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
              "e</text>"
              "</binding></visual><audio silent=\"true\"/></toast>");
}

}  // namespace
}  // namespace ostrelka::windows_core
