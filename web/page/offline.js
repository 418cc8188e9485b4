// offline.js — the page as an installable app that starts without a network: its service
// worker (service-worker.js) keeps the game's files once the page has been opened.
// Pages that are no secure context (plain http beyond this machine) have none.

if (navigator.serviceWorker) {
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("service-worker.js").catch(() => {});
  });
}
