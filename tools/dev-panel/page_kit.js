// Included in every page of the development panel. It reports what happens in the page to the
// server (POST /_olay), runs the scripts tests queue for this page (GET /_komut), and drives the
// bridge buttons.
(() => {
  const sayfa = Math.random().toString(36).slice(2) + Date.now().toString(36);
  const cerceve = window !== window.top;

  const rapor = (olay) =>
    fetch("/_olay", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ sayfa, url: location.href, cerceve, ...olay }),
      keepalive: true,
    }).catch(() => {});

  const aciklama = (hata) => {
    if (typeof hata === "string") return hata;
    if (hata instanceof Error) return `${hata.name}: ${hata.message}`;
    try {
      return JSON.stringify(hata);
    } catch (e) {
      return String(hata);
    }
  };

  // Every bridge call made through the kit reports its answer, whoever started it.
  const invoke = async (komut, args, kaynak) => {
    let cevap;
    try {
      const deger = await window.ostrelka.invoke(komut, args);
      cevap = { ok: true, value: deger === undefined ? null : deger };
    } catch (hata) {
      cevap = { ok: false, error: aciklama(hata), errorType: typeof hata };
    }
    rapor({ tur: "cevap", komut, args: args === undefined ? null : args, kaynak, ...cevap });
    return cevap;
  };

  const yuklendi = (tur) =>
    rapor({
      tur,
      baslik: document.title,
      gorunurluk: document.visibilityState,
      kopru: typeof window.ostrelka,
      hedefFonksiyonu: typeof window.ostrelkaHedef,
      bildirimIzni: typeof Notification === "undefined" ? null : Notification.permission,
      gecmis: history.length,
      referrer: document.referrer,
    });

  const AsyncFunction = (async () => {}).constructor;
  const calistir = async (komut) => {
    let sonuc;
    try {
      const deger = await new AsyncFunction("invoke", "rapor", komut.script)(
        (ad, args) => invoke(ad, args, "komut"),
        rapor,
      );
      sonuc = { ok: true, value: deger === undefined ? null : deger };
    } catch (hata) {
      sonuc = { ok: false, error: aciklama(hata) };
    }
    rapor({ tur: "sonuc", komut: komut.id, ...sonuc });
  };

  const bekle = (ms) => new Promise((coz) => setTimeout(coz, ms));
  const dinle = async () => {
    for (;;) {
      try {
        const adres = `/_komut?sayfa=${sayfa}&url=${encodeURIComponent(location.href)}`;
        const yanit = await fetch(adres, { cache: "no-store" });
        if (yanit.status === 200) calistir(await yanit.json());
        else if (yanit.status !== 204) await bekle(500);
      } catch (e) {
        await bekle(500);
      }
    }
  };

  const goster = (metin) => {
    const liste = document.getElementById("cevaplar");
    if (!liste) return;
    const satir = document.createElement("li");
    satir.textContent = metin;
    liste.prepend(satir);
  };

  window.gelistirmePaneli = { sayfa, rapor, invoke };

  document.addEventListener("click", async (olay) => {
    const dugme = olay.target.closest("[data-komut]");
    if (!dugme) return;
    const komut = dugme.dataset.komut;
    const args = JSON.parse(dugme.dataset.args || "{}");
    const cevap = await invoke(komut, args, "dugme");
    goster(`${komut} ${JSON.stringify(args)} → ` +
      (cevap.ok ? JSON.stringify(cevap.value) : `reddedildi: ${cevap.error}`));
  });
  document.addEventListener("visibilitychange", () =>
    rapor({ tur: "gorunurluk", gorunurluk: document.visibilityState }));
  window.addEventListener("online", () => rapor({ tur: "cevrimici" }));
  window.addEventListener("offline", () => rapor({ tur: "cevrimdisi" }));
  window.addEventListener("load", () => yuklendi("yuklendi"));
  window.addEventListener("pageshow", (olay) => {
    if (olay.persisted) yuklendi("geri-geldi");
  });
  dinle();
})();
