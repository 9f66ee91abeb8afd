/*
 * Reads typed text and JSON values into exact decimals, and writes them back as the grouped text a
 * line edit shows. The field keeps no number of its own: the displayed text is its only state, and
 * `valeur` parses it again at each call. So what `ecrire` puts in, the space between thousands and
 * the decimal comma, must stay what `lire` takes out. The validator filters typing, while `poser`
 * sets text past it.
 */
#include "ui/kit/nombre.h"

#include "socle/valeurs.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace nombre {

const QStringList PREFIXES_MONTANT = {
    QStringLiteral("montant"), QStringLiteral("total"),  QStringLiteral("reste"), QStringLiteral("solde"),
    QStringLiteral("prix"),    QStringLiteral("tarif"),  QStringLiteral("frais"), QStringLiteral("salaire"),
    QStringLiteral("taux"),    QStringLiteral("budget"), QStringLiteral("cout"),  QStringLiteral("remise"),
};

// Only the beginning of the key counts: "total_ttc" is an amount, "sous_total" is not.
bool est_un_montant(const QString& cle) {
    for (const QString& prefixe : PREFIXES_MONTANT) {
        if (cle.startsWith(prefixe)) return true;
    }
    return false;
}

std::optional<Decimal> lire(const QString& texte) {
    QString t = texte;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = valeurs::sans_blancs(t);
    if (t.isEmpty() || t == QString(QChar(0x2014))) return std::nullopt;
    return Decimal::lire(t);
}

std::optional<Decimal> lire(const Json& valeur) {
    if (valeur.is_null() || valeur.is_boolean()) return std::nullopt;
    if (valeur.is_number_integer()) {
        // Unsigned values go through their text, since one above the signed 64-bit maximum would
        // not fit the `long long` used below.
        if (valeur.is_number_unsigned()) {
            const auto n = valeur.get<unsigned long long>();
            return Decimal::lire(QString::number(n));
        }
        return Decimal(valeur.get<long long>());
    }
    if (valeur.is_number_float()) {
        const double x = valeur.get<double>();
        // NaN and the infinities have no decimal writing, so they count as no value.
        if (!std::isfinite(x)) return std::nullopt;
        return Decimal::depuis_reel(x);
    }
    if (valeur.is_string()) return lire(json::qstring(valeur.get<std::string>()));
    return lire(valeurs::texte(valeur));
}

ChampNombre::ChampNombre(int decimales_, bool grouper_, QWidget* parent)
    : QLineEdit(parent),
      decimales(decimales_ < 0 ? 0 : decimales_),
      grouper(grouper_) {
    setAlignment(Qt::AlignRight);
    setProperty("saisie", QStringLiteral("chiffre"));
    setPlaceholderText(decimales == 0 ? QStringLiteral("0")
                                      : QStringLiteral("0,") + QString(decimales, QLatin1Char('0')));
    _poser_le_motif(false);
    connect(this, &QLineEdit::editingFinished, this, &ChampNombre::relire);
}

// With two decimals, "12," and "12,5" pass while being typed and "12,345" is refused. A whole
// field takes any number of decimals, which `relire` then rounds away.
void ChampNombre::_poser_le_motif(bool signe) {
    const QString partie_decimale =
        decimales > 0 ? QStringLiteral("([.,][0-9]{0,") + QString::number(decimales) + QStringLiteral("})?")
                      : QStringLiteral("([.,][0-9]*)?");
    const QRegularExpression motif((signe ? QStringLiteral("^-?") : QStringLiteral("^")) +
                                   QStringLiteral("[0-9 \\x{202f}]*") + partie_decimale + QStringLiteral("$"));
    // `setValidator` does not free the earlier validator, which would otherwise stay a child of
    // the field until its end.
    delete validator();
    setValidator(new QRegularExpressionValidator(motif, this));
}

void ChampNombre::accepter_le_signe() { _poser_le_motif(true); }

void ChampNombre::poser(const Json& valeur) {
    const std::optional<Decimal> n = lire(valeur);
    if (n) {
        setText(ecrire(*n));
    } else {
        clear();
    }
}

void ChampNombre::poser(const Decimal& valeur) { setText(ecrire(valeur)); }

void ChampNombre::poser(const QString& texte) {
    const std::optional<Decimal> n = lire(texte);
    if (n) {
        setText(ecrire(*n));
    } else {
        clear();
    }
}

// "1500,5" becomes "1 500,50" in a grouped field of two decimals. `setText` does not emit
// `editingFinished`, so this cannot call itself again.
void ChampNombre::relire() { poser(text()); }

Json ChampNombre::valeur() const {
    const std::optional<Decimal> n = lire(text());
    if (!n) return nullptr;
    if (decimales == 0) {
        // Same rounding as in `ecrire`, so the value given matches the text shown after `relire`.
        const std::optional<long long> entier = n->arrondi(0, Arrondi::DemiSuperieur).vers_entier();
        if (!entier) return nullptr;
        return *entier;
    }
    return json::utf8(n->fixe(decimales, Arrondi::PairLePlusProche));
}

QString ChampNombre::ecrire(const Decimal& nombre) const {
    const QString fixe =
        decimales > 0 ? nombre.fixe(decimales, Arrondi::PairLePlusProche) : nombre.fixe(0, Arrondi::DemiSuperieur);
    // The sign is set aside before grouping; counted as a digit, it would turn "-125000" into "-
    // 125 000".
    const bool negatif = fixe.startsWith(QLatin1Char('-'));
    const QString corps = negatif ? fixe.mid(1) : fixe;
    const qsizetype point = corps.indexOf(QLatin1Char('.'));
    const QString entiere = point < 0 ? corps : corps.left(point);
    const QString fraction = point < 0 ? QString() : corps.mid(point + 1);
    QString groupee;
    const qsizetype n = entiere.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A space goes in where a multiple of three digits remains: for "1234567", before indexes
        // 1 and 4, giving "1 234 567". The test on `i` avoids a leading space for "125000".
        if (grouper && i > 0 && (n - i) % 3 == 0) groupee += QLatin1Char(' ');
        groupee += entiere[i];
    }
    QString sortie = (negatif ? QStringLiteral("-") : QString()) + groupee;
    if (!fraction.isEmpty()) sortie += QLatin1Char(',') + fraction;
    return sortie;
}

}  // namespace nombre
