// The basic URL parser and the conversions between its working record and `Url`.
#pragma once

#include <string_view>

#include "common/expected.h"
#include "url/url.h"
#include "url/url_record.h"

namespace ostrelka::url {

class Parser {
  public:
    static Expected<Url> parse(std::string_view input, const Url* base);

  private:
    static Expected<UrlRecord> parse_record(std::string_view input, const UrlRecord* base);
    static Url to_url(UrlRecord&& record);
    static UrlRecord to_record(const Url& url);
};

}  // namespace ostrelka::url
