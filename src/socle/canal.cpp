#include "socle/canal.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace canal {

namespace {

#if defined(Q_OS_WIN)
// The answer of the package-identity query when a package name exists (the buffer is too small).
constexpr long ERREUR_TAMPON_TROP_PETIT = 122;
#endif

bool dans_un_paquet_msix() {
#if defined(Q_OS_WIN)
    // Present from Windows 8 on; looked up so that the program still starts where it is absent.
    using Fonction = LONG(WINAPI*)(UINT32*, PWSTR);
    const HMODULE noyau = ::GetModuleHandleW(L"kernel32.dll");
    if (!noyau) return false;
    const auto f = reinterpret_cast<Fonction>(::GetProcAddress(noyau, "GetCurrentPackageFullName"));
    if (!f) return false;
    UINT32 longueur = 0;
    return f(&longueur, nullptr) == ERREUR_TAMPON_TROP_PETIT;
#else
    return false;
#endif
}

bool dans_le_bac_a_sable_mac() { return !qEnvironmentVariableIsEmpty("APP_SANDBOX_CONTAINER_ID"); }

}  // namespace

QString canal() {
    if (dans_un_paquet_msix()) return STORE;
    if (dans_le_bac_a_sable_mac()) return MAC_APP_STORE;
    if (!qEnvironmentVariableIsEmpty("FLATPAK_ID")) return FLATHUB;
    return DIRECT;
}

QString lien_mac_app_store() {
    if (ID_MAC_APP_STORE.isEmpty()) return QStringLiteral("macappstore://showUpdatesPage");
    return QStringLiteral("macappstore://apps.apple.com/app/id") + ID_MAC_APP_STORE;
}

}  // namespace canal
