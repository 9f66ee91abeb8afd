// The one field in which a number is typed: an amount, an order, a mark. Digits on the right in
// the figures' font; "125000", "125 000" and "1 500,50" are accepted (a comma or a point for the
// decimals) and nothing else gets in. On leaving, the text is rewritten as the tables write
// numbers, with an ordinary space between thousands. What it gives back is a number, never the
// text shown.
#pragma once

#include "socle/decimal.h"
#include "socle/json.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <optional>

namespace nombre {

// The key prefixes that name an amount (grouped by thousands).
extern const QStringList PREFIXES_MONTANT;

// Whether a field key names an amount: it begins with one of PREFIXES_MONTANT (case-sensitive).
bool est_un_montant(const QString& cle);

// A mirror value or a typed text as an exact decimal: a number as its shortest decimal writing;
// a text without its spaces (U+0020 and U+202F), a comma read as the point. Nothing for null, a
// boolean, an empty text, "—", anything that is not a finite number in plain decimal notation.
std::optional<Decimal> lire(const Json& valeur);
std::optional<Decimal> lire(const QString& texte);

class ChampNombre : public QLineEdit {
    Q_OBJECT
public:
    explicit ChampNombre(int decimales = 0, bool grouper = false, QWidget* parent = nullptr);

    // Shows a mirror value (a number, a text as the server sent it, or null); anything
    // unreadable empties the field. Emits nothing.
    void poser(const Json& valeur);
    void poser(const Decimal& valeur);
    void poser(const QString& texte);
    void poser(const char* texte) { poser(texte ? QString::fromUtf8(texte) : QString()); }
    void poser(bool) { clear(); }
    void poser(int valeur) { poser(Decimal(valeur)); }
    void poser(long long valeur) { poser(Decimal(valeur)); }
    void poser(double valeur) { poser(Json(valeur)); }

    // The typed value: null when empty or unreadable; an integer (rounded half up) for a whole
    // field; otherwise the text the API takes, a point and exactly `decimales` decimals
    // ("1500.50"). A whole number beyond 64 bits gives null.
    Json valeur() const;

    // Rewrites the text in its canonical form, or empties it when it does not read.
    void relire();

    // Takes a leading minus as well (a coordinate west of Greenwich or south of the equator),
    // which no amount or mark needs.
    void accepter_le_signe();

    // Fixed at construction.
    const int decimales;
    const bool grouper;

private:
    QString ecrire(const Decimal& nombre) const;
    void _poser_le_motif(bool signe);
};

}  // namespace nombre
