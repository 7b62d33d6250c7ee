#include "shell/page_scripts.h"

#include <QFile>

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
  var belge = Array.prototype.map.call(crypto.getRandomValues(new Uint32Array(4)),
    function (parca) { return parca.toString(16); }).join("-");
  var bekleyen = new Map();
  var sira = 0;
  var kopru = null;
  var kuyruk = [];
  new QWebChannel(transport, function (kanal) {
    kopru = kanal.objects.kopru;
    kopru.yanitlandi.connect(function (yanitlanan, id, kabul, deger) {
      if (yanitlanan !== belge) return;
      var cagri = bekleyen.get(id);
      if (!cagri) return;
      bekleyen.delete(id);
      (kabul ? cagri.resolve : cagri.reject)(JSON.parse(deger));
    });
    kuyruk.forEach(function (gonder) { gonder(); });
    kuyruk = null;
  });
  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      var metin = JSON.stringify(args === undefined ? {} : args);
      var id = ++sira;
      bekleyen.set(id, { resolve: resolve, reject: reject });
      var gonder = function () {
        kopru.cagir(belge, id, String(command), metin === undefined ? "null" : metin);
      };
      if (kopru) gonder(); else kuyruk.push(gonder);
    });
  }
  Object.defineProperty(window, "ostrelka", {
    value: Object.freeze({ invoke: invoke }),
    enumerable: false, configurable: false, writable: false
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
      var secenek = options || {};
      this.title = String(title);
      this.body = secenek.body === undefined ? "" : String(secenek.body);
      this.onclick = this.onshow = this.onerror = this.onclose = null;
      var bu = this;
      setTimeout(function () {
        var olay = new Event("error");
        bu.dispatchEvent(olay);
        if (typeof bu.onerror === "function") bu.onerror(olay);
      }, 0);
    }
    close() {}
    static get permission() { return "denied"; }
    static requestPermission(callback) {
      var sonuc = Promise.resolve("denied");
      if (typeof callback === "function") sonuc.then(callback);
      return sonuc;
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
    const auto bridge = QString::fromUtf8(client.readAll()) + QLatin1String(kBridgeWrapper);
    return QList<QWebEngineScript>{
        main_frame_script(QStringLiteral("ostrelka-kopru"), bridge),
        main_frame_script(QStringLiteral("ostrelka-bildirim"),
                          QLatin1String(kNotificationReplacement)),
    };
}

}  // namespace ostrelka::shell
