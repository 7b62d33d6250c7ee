#include "shell/page/page_scripts.h"

#include <QFile>

#include "common/build_config.h"

namespace ostrelka::shell {
namespace {

// `invoke(command, args)` answers a promise. Calls made before the channel is up wait in a queue;
// the object cannot be replaced or changed by the page. Call numbers start again in every document,
// so each document also picks a key of its own: an answer settles a call only under that key.
constexpr char kBridgeWrapper[] = R"JS(
(function () {
  "use strict";
  var transport = window.qt && window.qt.webChannelTransport;
  if (!transport || window.ostrelka) return;
  var documentKey = Array.prototype.map.call(crypto.getRandomValues(new Uint32Array(4)),
    function (part) { return part.toString(16); }).join("-");
  var pending = new Map();
  var lastCall = 0;
  var bridge = null;
  var waiting = [];
  new QWebChannel(transport, function (channel) {
    bridge = channel.objects.bridge;
    bridge.answered.connect(function (answeredDocument, id, accepted, value) {
      if (answeredDocument !== documentKey) return;
      var call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      (accepted ? call.resolve : call.reject)(JSON.parse(value));
    });
    waiting.forEach(function (send) { send(); });
    waiting = null;
  });
  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      // Arguments that JSON cannot write (a cycle, a BigInt, nesting deeper than the engine's
      // stack) go as none, so the command answers them as it answers missing arguments.
      var text;
      try { text = JSON.stringify(args === undefined ? {} : args); } catch (unwritable) {}
      var id = ++lastCall;
      pending.set(id, { resolve: resolve, reject: reject });
      var send = function () {
        bridge.call(documentKey, id, String(command), text === undefined ? "null" : text);
      };
      if (bridge) send(); else waiting.push(send);
    });
  }
  Object.defineProperty(window, "ostrelka", {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false, configurable: false, writable: false
  });
  // The panel's own scripts open windows without waiting for a click, as they always have: their
  // window.open goes to the program, which opens it only if the document is the panel's. The
  // engine's own window.open (other hosts, frames) needs the user's gesture, one window each.
  if (location.protocol !== "https:" || location.hostname !== "@PANEL_HOST@") return;
  Object.defineProperty(window, "open", {
    value: function open(address) {
      var target = new URL(address === undefined || address === "" ? "about:blank"
                                                                     : String(address),
                           document.baseURI).href;
      var send = function () { bridge.open_window(target); };
      if (bridge) send(); else waiting.push(send);
      return null;
    },
    enumerable: true, configurable: true, writable: true
  });
})();
)JS";

// Pages see notifications as denied and raise them through `bildir`. A notification a page still
// makes fails as a denied one does: its error event comes after the constructor has returned, so
// handlers set right after it still hear it.
constexpr char kNotificationReplacement[] = R"JS(
(function () {
  "use strict";
  if (!window.ostrelka || typeof window.Notification !== "function") return;
  class Notification extends EventTarget {
    constructor(title, options) {
      super();
      var choices = options || {};
      this.title = String(title);
      this.body = choices.body === undefined ? "" : String(choices.body);
      this.onclick = this.onshow = this.onerror = this.onclose = null;
      var notification = this;
      setTimeout(function () {
        var event = new Event("error");
        notification.dispatchEvent(event);
        if (typeof notification.onerror === "function") notification.onerror(event);
      }, 0);
    }
    close() {}
    static get permission() { return "denied"; }
    static requestPermission(callback) {
      var result = Promise.resolve("denied");
      if (typeof callback === "function") result.then(callback);
      return result;
    }
  }
  Object.defineProperty(window, "Notification", {
    value: Notification, enumerable: false, configurable: true, writable: true
  });
})();
)JS";

QWebEngineScript main_frame_script(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);  // sub-frames never see the bridge
    return script;
}

}  // namespace

Expected<QList<QWebEngineScript>> make_page_scripts() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!client.open(QIODevice::ReadOnly)) {
        return Error{"the web channel client script is missing"};
    }
    const auto bridge =
        QString::fromUtf8(client.readAll()) +
        QString::fromLatin1(kBridgeWrapper)
            .replace(QLatin1String("@PANEL_HOST@"), QLatin1String(build_config::kPanelHost));
    return QList<QWebEngineScript>{
        main_frame_script(QStringLiteral("ostrelka-bridge"), bridge),
        main_frame_script(QStringLiteral("ostrelka-bildirim"),
                          QLatin1String(kNotificationReplacement)),
    };
}

}  // namespace ostrelka::shell
