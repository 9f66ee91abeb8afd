/*
 * Reads typed amounts into exact decimals, checks the lines of a manual entry and builds the JSON
 * body that creates it. Amounts pass through montant into the lines, verifier returns the first
 * problem as a French sentence, and corps writes the amounts back as text. corps makes no check of
 * its own, so verifier has to be called before it. Both skip the lines that Ligne::vide reports
 * empty, so the lines checked are the lines sent.
 */
#include "regles/compta/ecriture.h"

#include "socle/valeurs.h"

namespace ecriture {

namespace {

// Plain notation of an amount as read: its decimals kept, an exponent spelled out.
QString en_texte(const Decimal& d) { return d.fixe(d.decimales()); }

}  // namespace

Decimal montant(const QString& valeur) {
    QString t = valeur;
    t.remove(QChar(0x202F));
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = valeurs::sans_blancs(t);
    if (t.isEmpty()) return Decimal();
    return Decimal::lire_plein(t).value_or(Decimal());
}

Decimal montant(const Json& valeur) {
    if (valeurs::vide(valeur)) return Decimal();
    return montant(valeurs::texte(valeur));
}

QString verifier(const QList<Ligne>& lignes) {
    QList<Ligne> remplies;
    // Empty lines go before the numbering, so the numbers in the messages count filled lines only.
    for (const Ligne& l : lignes)
        if (!l.vide()) remplies.append(l);
    if (remplies.size() < 2) return QStringLiteral("Une écriture comporte au moins deux lignes.");
    for (qsizetype i = 0; i < remplies.size(); ++i) {
        const Ligne& l = remplies[i];
        const QString debut = QStringLiteral("Ligne ") + QString::number(i + 1);
        if (l.compte.isEmpty()) return debut + QStringLiteral(" : choisissez un compte.");
        if (l.debit.est_negatif() || l.credit.est_negatif())
            return debut + QStringLiteral(" : un montant n'est pas négatif.");
        if (!l.debit.est_zero() && !l.credit.est_zero())
            return debut + QStringLiteral(" : au débit ou au crédit, pas les deux.");
        // Past this test a line has an account and exactly one positive amount, so the totals
        // below add no negative value.
        if (l.debit.est_zero() && l.credit.est_zero()) return debut + QStringLiteral(" : un montant est requis.");
    }
    Decimal debit, credit;
    for (const Ligne& l : remplies) {
        debit += l.debit;
        credit += l.credit;
    }
    // Strict equality works because the amounts are exact decimals; no tolerance is needed.
    if (debit != credit) {
        const Decimal ecart = debit > credit ? debit - credit : credit - debit;
        return QStringLiteral("L'écriture n'est pas équilibrée : ") + francs(debit) +
               QStringLiteral(" au débit contre ") + francs(credit) + QStringLiteral(" au crédit (écart de ") +
               francs(ecart) + QStringLiteral(").");
    }
    return {};
}

QString francs(const Decimal& valeur) {
    const QString entier = valeur.fixe(0, Arrondi::PairLePlusProche);
    const bool negatif = entier.startsWith(QLatin1Char('-'));
    const QString chiffres = negatif ? entier.mid(1) : entier;
    QString groupe;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        // A space goes in where the digits left are a multiple of three: "1234568" has 6 left at i
        // = 1 and 3 at i = 4, hence "1 234 568".
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupe += QLatin1Char(' ');
        groupe += chiffres[i];
    }
    // The sign was set aside so that it would not count as a digit. It is dropped when the rounded
    // amount is zero, as for -0.4.
    return (negatif && groupe != QLatin1String("0") ? QStringLiteral("-") : QString()) + groupe;
}

bool imputable(const Json& compte) {
    // When the row carries this key, it decides alone, and null or false there means no. The rules
    // below serve only rows without it.
    if (compte.is_object() && compte.contains("imputable")) return !valeurs::vide(compte["imputable"]);
    // Only an explicit false bars the account; a missing flag does not.
    const Json& actif = valeurs::champ(compte, "is_active");
    if (actif.is_boolean() && !actif.get<bool>()) return false;
    const QString numero = valeurs::texte_de(compte, "numero");
    // This length test also keeps front() below from reading an empty text. With the class test,
    // "601" passes, "60" is too short and "901" is outside classes 1 to 8.
    if (valeurs::longueur(numero) < 3) return false;
    const QChar classe = numero.front();
    return classe >= QLatin1Char('1') && classe <= QLatin1Char('8');
}

std::vector<Json> comptes_imputables(const std::vector<Json>& comptes) {
    std::vector<Json> gardes;
    for (const Json& c : comptes)
        if (imputable(c)) gardes.push_back(c);
    return gardes;
}

Json corps(const QString& date, const QString& libelle, const QString& reference, const QList<Ligne>& lignes,
           const QString& journal, bool valider) {
    Json corps = Json::object();
    // The journal key is left out when empty, whereas date, label and reference are sent even when
    // empty.
    if (!journal.isEmpty()) corps["journal"] = json::utf8(journal);
    corps["valider"] = valider;
    corps["date"] = json::utf8(date);
    corps["libelle"] = json::utf8(libelle);
    corps["reference"] = json::utf8(reference);
    Json envoyees = Json::array();
    for (const Ligne& l : lignes) {
        if (l.vide()) continue;
        envoyees.push_back(Json{{"compte", json::utf8(l.compte)},
                                {"libelle", json::utf8(l.libelle)},
                                {"debit", json::utf8(en_texte(l.debit))},
                                {"credit", json::utf8(en_texte(l.credit))}});
    }
    corps["lignes"] = std::move(envoyees);
    return corps;
}

}  // namespace ecriture
