// QR symbols with libqrencode: one encoding mode for the whole text, a Micro QR symbol when one
// holds it, else the smallest QR symbol at level M with the level raised while the version holds.
#include "rendu/rendu_modele.h"

#include "socle/erreurs.h"

#include <qrencode.h>

#include <QByteArray>

#include <memory>

namespace rendu_modele {

namespace {

struct LibererEntree {
    void operator()(QRinput* e) const { QRinput_free(e); }
};
struct LibererSymbole {
    void operator()(QRcode* s) const { QRcode_free(s); }
};
using Entree = std::unique_ptr<QRinput, LibererEntree>;
using Symbole = std::unique_ptr<QRcode, LibererSymbole>;

bool alphanumerique(char c) {
    static const QByteArray AUTRES = QByteArrayLiteral(" $%*+-./:");
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || AUTRES.contains(c);
}

// The one mode that holds every byte of the text.
QRencodeMode mode_de(const QByteArray& octets) {
    bool chiffres = true;
    bool alnum = true;
    for (const char c : octets) {
        chiffres = chiffres && c >= '0' && c <= '9';
        alnum = alnum && alphanumerique(c);
    }
    return chiffres ? QR_MODE_NUM : alnum ? QR_MODE_AN : QR_MODE_8;
}

// The symbol of `octets` in `mode` for an input made by `entree`, or null when it does not hold.
Symbole coder(Entree entree, QRencodeMode mode, const QByteArray& octets) {
    if (!entree) return nullptr;
    const auto* donnees = reinterpret_cast<const unsigned char*>(octets.constData());
    if (QRinput_append(entree.get(), mode, static_cast<int>(octets.size()), donnees) != 0) return nullptr;
    return Symbole(QRcode_encodeInput(entree.get()));
}

SymboleQr lire(const QRcode& code, bool micro, char niveau) {
    SymboleQr s;
    s.micro = micro;
    s.version = code.version;
    s.niveau = niveau;
    s.cote = code.width;
    s.modules.resize(static_cast<size_t>(code.width) * static_cast<size_t>(code.width));
    for (size_t k = 0; k < s.modules.size(); ++k) s.modules[k] = (code.data[k] & 1) != 0;
    return s;
}

}  // namespace

SymboleQr symbole_qr(const QString& texte) {
    bool latin1 = true;
    for (const QChar c : texte) latin1 = latin1 && c.unicode() <= 0xFF;
    const QByteArray octets = latin1 ? texte.toLatin1() : texte.toUtf8();
    if (octets.isEmpty()) throw ValeurRefusee(QStringLiteral("Un QR code demande un texte."));
    const QRencodeMode mode = mode_de(octets);
    // Micro QR at level M: from M2 for digits and letters, from M3 for bytes.
    for (int version = mode == QR_MODE_8 ? 3 : 2; version <= 4; ++version)
        if (Symbole s = coder(Entree(QRinput_newMQR(version, QR_ECLEVEL_M)), mode, octets)) return lire(*s, true, 'M');
    Symbole s = coder(Entree(QRinput_new2(0, QR_ECLEVEL_M)), mode, octets);
    if (!s) throw ValeurRefusee(QStringLiteral("Texte trop long pour un QR code."));
    const int version = s->version;
    char niveau = 'M';
    for (const auto& [plus, lettre] : {std::pair{QR_ECLEVEL_Q, 'Q'}, std::pair{QR_ECLEVEL_H, 'H'}}) {
        Symbole mieux = coder(Entree(QRinput_new2(version, plus)), mode, octets);
        // libqrencode enlarges the version when the text does not hold at this one.
        if (!mieux || mieux->version != version) break;
        s = std::move(mieux);
        niveau = lettre;
    }
    return lire(*s, false, niveau);
}

}  // namespace rendu_modele
