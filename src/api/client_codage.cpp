// The client's encodings: form and query fields, the reason phrase of a status, the headers of
// an answer.
#include "api/client.h"

#include <QByteArray>
#include <QString>

namespace api::client {

// --- Encoding, reason phrases ----------------------------------------------------------------

namespace {

// Turns fields into the bytes of a query or form, and HTTP statuses into text. `encoder` joins the
// fields and passes each key and value through `encoder_texte`, which works byte by byte on UTF-8,
// so "é" leaves as %C3%A9. One table is read both ways: `raison` goes from number to phrase,
// `est_une_phrase_http` checks a text against the phrases. `phrase_de_refus` has its own sentences
// and does not consult the table. No state is kept between calls, so they need no order.
void encoder_texte(QByteArray& sortie, const QString& texte) {
    static const char* const HEX = "0123456789ABCDEF";
    for (const char c : texte.toUtf8()) {
        // `char` may be signed: without the cast a byte such as 0xC3 could be negative, and `o >>
        // 4` would then index before the start of HEX.
        const auto o = static_cast<unsigned char>(c);
        // Explicit ASCII ranges do not depend on the locale, and each byte of a multi-byte
        // character (0x80 and above) falls through to the percent branch.
        if ((o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9') || o == '-' || o == '.' ||
            o == '_' || o == '~') {
            sortie.append(c);
        } else if (o == ' ') {
            sortie.append('+');
        } else {
            sortie.append('%');
            // High half first: 0xC3 gives 12 then 3, written "C3".
            sortie.append(HEX[o >> 4]);
            sortie.append(HEX[o & 0x0F]);
        }
    }
}

struct Phrase {
    int statut;
    const char* texte;
};

// Searched from the top, so order does not matter, but a status should appear once: `raison` stops
// at the first match. Texts are read as Latin-1. A phrase added here also becomes one that
// `est_une_phrase_http` recognises.
constexpr Phrase PHRASES[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a Teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

}  // namespace

QByteArray encoder(const Params& champs) {
    QByteArray sortie;
    for (const auto& [cle, valeur] : champs) {
        // Emptiness of the output is enough to place the separator, because each field writes at
        // least "=": an empty pair followed by a=b gives "=&a=b".
        if (!sortie.isEmpty()) sortie.append('&');
        encoder_texte(sortie, cle);
        sortie.append('=');
        encoder_texte(sortie, valeur);
    }
    return sortie;
}

QString raison(int statut) {
    for (const Phrase& p : PHRASES) {
        if (p.statut == statut) return QString::fromLatin1(p.texte);
    }
    return QStringLiteral("Réponse inattendue de l'établissement (statut %1).").arg(QString::number(statut));
}

QString phrase_de_refus(int statut) {
    switch (statut) {
    case 400: return QStringLiteral("L'établissement a refusé cette demande : elle est incomplète ou mal formée.");
    case 401: return QStringLiteral("La connexion à l'établissement a expiré : reconnectez-vous.");
    case 403: return QStringLiteral("Votre compte n'a pas le droit de faire cela.");
    case 404: return QStringLiteral("Introuvable sur l'établissement : la ligne a peut-être été supprimée.");
    case 405: return QStringLiteral("L'établissement ne permet pas cette opération.");
    case 408: return QStringLiteral("L'établissement a mis trop de temps à répondre : réessayez.");
    case 409:
        return QStringLiteral("L'établissement a refusé : l'état de cette ligne ne le permet pas (elle a peut-être "
                              "changé entre-temps).");
    case 410: return QStringLiteral("Cette ligne n'existe plus sur l'établissement.");
    case 413: return QStringLiteral("Envoi trop volumineux pour l'établissement.");
    case 422: return QStringLiteral("L'établissement n'a pas pu traiter ces données : vérifiez les champs.");
    case 423: return QStringLiteral("Cette ligne est verrouillée sur l'établissement.");
    case 429: return QStringLiteral("Trop de demandes à la suite : réessayez dans un moment.");
    case 500: return QStringLiteral("L'établissement a rencontré une erreur interne : réessayez plus tard.");
    case 502:
    case 503:
    case 504: return QStringLiteral("L'établissement est momentanément indisponible : réessayez plus tard.");
    default: break;
    }
    const QString n = QString::number(statut);
    // Reached by statuses without their own case: 507 gets the server error sentence, 418 the
    // refusal below, as would any number under 400.
    if (statut >= 500) return QStringLiteral("Erreur de l'établissement (statut %1) : réessayez plus tard.").arg(n);
    return QStringLiteral("L'établissement a refusé cette demande (statut %1).").arg(n);
}

bool est_une_phrase_http(const QString& texte) {
    QString t = texte.trimmed();
    // One full stop is removed, after trimming: "Conflict." matches, "Conflict.." does not.
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    // Blank text or a lone "." gives false, so a caller must test for an empty message separately.
    if (t.isEmpty()) return false;
    // The whole text must match: "not found" does, "Not Found: page 3" does not. Success phrases
    // such as "OK" count too.
    for (const Phrase& p : PHRASES)
        if (t.compare(QLatin1String(p.texte), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray Reponse::entete(const QByteArray& nom) const {
    for (const auto& [n, v] : entetes) {
        if (n.compare(nom, Qt::CaseInsensitive) == 0) return v;
    }
    // An absent header and one sent with an empty value look the same here; telling them apart, or
    // reading repeats, means walking `entetes`.
    return {};
}

}  // namespace api::client
