#include "shell/page/panel_page.h"

#include "shell/common/url_conversion.h"
#include "web/panel_address.h"

namespace ostrelka::shell {

bool is_panel_page(const QUrl& address) {
    const auto parsed = from_qurl(address);
    return parsed && web::is_panel_address(*parsed);
}

}  // namespace ostrelka::shell
