/*
 * Journal entries become ledger figures here in two ways: one balance per account, or the thread
 * of one account. Both paths pass through the same period test, which also drops the entries that
 * do not count, so their figures rest on the same entries. Amounts are read by one tolerant
 * reader, and the footer totals are built from the finished account balances, after any search has
 * narrowed them.
 */
#include "regles/compta/grand_livre.h"

#include "socle/valeurs.h"

#include <QHash>

#include <algorithm>

namespace grand_livre {

namespace {

// The match is exact: "actif" is of debit sense, while "Actif" or an empty type falls to credit
// sense.
bool sens_debit(const QString& type_compte) { return DEBITEURS.contains(type_compte); }

QString texte_plein(const Json& objet, std::string_view cle) { return valeurs::texte_ou_vide(objet, cle); }

// The first key of the objects given that is present and not empty, as text.
QString premier(std::initializer_list<std::pair<const Json*, std::string_view>> sources) {
    for (const auto& [objet, cle] : sources) {
        const QString t = texte_plein(*objet, cle);
        if (!t.isEmpty()) return t;
    }
    return {};
}

// Returned by reference because mouvements keeps the addresses of the lines found inside it.
const Json& lignes_de(const Json& ecriture) { return valeurs::champ(ecriture, "lignes"); }

}  // namespace

// With 300 in debit and 100 in credit, an "actif" account gives 200 and an account of credit sense
// gives -200.
Decimal SoldeCompte::solde() const { return sens_debit(type_compte) ? debit - credit : credit - debit; }

Decimal _montant(const Json& valeur) {
    if (valeurs::vide(valeur) || valeur.is_boolean()) return Decimal();
    const QString t = valeurs::sans_blancs(valeurs::texte(valeur));
    // An amount that does not read counts as 0, so one bad line does not stop the whole ledger.
    return Decimal::lire_plein(t).value_or(Decimal());
}

std::optional<QDate> _date(const Json& valeur) { return valeurs::date_en_tete(valeur); }

bool au_livre(const Json& ecriture) {
    const QString statut = texte_plein(ecriture, "statut");
    // A status, when there is one, decides alone; `valider` is read only without it.
    if (!statut.isEmpty()) return statut != QLatin1String("brouillard");
    const Json& valider = valeurs::champ(ecriture, "valider");
    // Only a boolean false excludes the entry: a missing `valider`, or one of another type, lets
    // it count.
    return !(valider.is_boolean() && !valider.get<bool>());
}

bool _dans_la_periode(const Json& ecriture, std::optional<QDate> debut, std::optional<QDate> fin) {
    if (!au_livre(ecriture)) return false;
    const auto date = _date(valeurs::champ(ecriture, "date"));
    // An undated entry belongs to no bounded period; it counts only when both ends are open.
    if (!date) return !debut && !fin;
    return (!debut || *date >= *debut) && (!fin || *date <= *fin);
}

Periode periode_de(const Json& annee, const std::vector<Json>& ecritures) {
    if (valeurs::vide(annee) || !annee.is_object()) return {std::nullopt, std::nullopt};
    Periode p{_date(valeurs::champ(annee, "date_debut")), _date(valeurs::champ(annee, "date_fin"))};
    const QString id = texte_plein(annee, "id");
    // Without this exit, an empty id would match the entries that name no school year.
    if (id.isEmpty()) return p;
    for (const Json& e : ecritures) {
        if (!au_livre(e) || texte_plein(e, "annee_scolaire") != id) continue;
        const auto jour = _date(valeurs::champ(e, "date"));
        if (!jour) continue;
        // Only an existing bound moves; a missing one stays open. A year starting 2024-10-01 with
        // an entry of 2024-09-12 starts on 2024-09-12.
        if (p.first && *jour < *p.first) p.first = jour;
        if (p.second && *jour > *p.second) p.second = jour;
    }
    return p;
}

std::vector<SoldeCompte> grand_livre(const std::vector<Json>& ecritures, const std::vector<Json>& comptes,
                                     std::optional<QDate> debut, std::optional<QDate> fin, const QString& terme) {
    QHash<QString, const Json*> plan;
    // The map points into `comptes`, hence the loop by reference. When two rows share an id, the
    // last one wins.
    for (const Json& c : comptes) plan.insert(valeurs::texte_de(c, "id"), &c);
    static const Json sans_ligne = Json::object();

    std::vector<SoldeCompte> soldes;
    // Positions rather than pointers, since `soldes` may move its elements as it grows.
    QHash<QString, std::size_t> rang;
    for (const Json& e : ecritures) {
        if (!_dans_la_periode(e, debut, fin)) continue;
        const Json& lignes = lignes_de(e);
        if (!lignes.is_array()) continue;
        for (const Json& l : lignes) {
            if (!l.is_object()) continue;
            const QString id = texte_plein(l, "compte");
            const auto trouve = plan.constFind(id);
            // The empty id is tested first, so that a chart row without an id is not taken for the
            // account of such a line.
            const Json& ligne_plan = (id.isEmpty() || trouve == plan.cend()) ? sans_ligne : **trouve;
            // Lines without an identifier are grouped by their number, and those with neither
            // share one balance.
            const QString cle = id.isEmpty() ? premier({{&l, "compte_numero"}, {&ligne_plan, "numero"}}) : id;
            auto place = rang.constFind(cle);
            if (place == rang.cend()) {
                SoldeCompte s;
                s.compte = id;
                // The line's own number and label come before the chart's, and the first line met
                // for an account sets them.
                s.numero = premier({{&l, "compte_numero"}, {&ligne_plan, "numero"}});
                s.intitule = premier({{&l, "compte_intitule"}, {&ligne_plan, "intitule"}});
                s.type_compte = texte_plein(ligne_plan, "type_compte");
                if (s.type_compte.isEmpty()) s.type_compte = QStringLiteral("actif");
                // Must precede push_back: the size is then the index the new balance will take.
                place = rang.insert(cle, soldes.size());
                soldes.push_back(std::move(s));
            }
            SoldeCompte& s = soldes[*place];
            s.debit += _montant(valeurs::champ(l, "debit"));
            s.credit += _montant(valeurs::champ(l, "credit"));
        }
    }

    const QString cherche = valeurs::sans_blancs(terme).toLower();
    // The search runs after the sums, so it hides accounts without changing the balances of those
    // kept.
    if (!cherche.isEmpty()) {
        std::erase_if(soldes, [&](const SoldeCompte& s) {
            return !s.numero.toLower().contains(cherche) && !s.intitule.toLower().contains(cherche);
        });
    }
    std::stable_sort(soldes.begin(), soldes.end(), [](const SoldeCompte& a, const SoldeCompte& b) {
        return valeurs::comparer(a.numero, b.numero) < 0;
    });
    return soldes;
}

std::vector<Mouvement> mouvements(const std::vector<Json>& ecritures, const QString& compte, const QString& type_compte,
                                  std::optional<QDate> debut, std::optional<QDate> fin) {
    // Points into `ecritures`, which must stay unchanged until the thread is built.
    struct Trouvee {
        QString date;
        QString cree;
        const Json* ecriture;
        const Json* ligne;
    };
    std::vector<Trouvee> trouvees;
    for (const Json& e : ecritures) {
        if (!_dans_la_periode(e, debut, fin)) continue;
        const Json& lignes = lignes_de(e);
        if (!lignes.is_array()) continue;
        const QString date = valeurs::debut(texte_plein(e, "date"), 10);
        for (const Json& l : lignes) {
            if (!l.is_object() || texte_plein(l, "compte") != compte) continue;
            trouvees.push_back({date, texte_plein(e, "created_at"), &e, &l});
        }
    }
    // The sort comes before any sum because each running balance depends on the lines ahead of it.
    // Lines of one entry tie on both keys and keep their order.
    std::stable_sort(trouvees.begin(), trouvees.end(), [](const Trouvee& a, const Trouvee& b) {
        if (const int c = valeurs::comparer(a.date, b.date); c != 0) return c < 0;
        return valeurs::comparer(a.cree, b.cree) < 0;
    });

    // The "actif" default of grand_livre is not applied here: an empty type gives credit sense.
    const bool debit_d_abord = sens_debit(type_compte);
    std::vector<Mouvement> fil;
    fil.reserve(trouvees.size());
    Decimal courant;
    for (const Trouvee& t : trouvees) {
        Mouvement m;
        m.date = t.date;
        m.ecriture = texte_plein(*t.ecriture, "libelle");
        m.reference = premier({{t.ecriture, "numero_piece"}, {t.ecriture, "reference"}});
        m.libelle = texte_plein(*t.ligne, "libelle");
        m.debit = _montant(valeurs::champ(*t.ligne, "debit"));
        m.credit = _montant(valeurs::champ(*t.ligne, "credit"));
        // On an "actif" account, a debit of 500 then a credit of 200 give 500, then 300.
        courant += debit_d_abord ? m.debit - m.credit : m.credit - m.debit;
        m.solde = courant;
        fil.push_back(std::move(m));
    }
    return fil;
}

Totaux totaux(const std::vector<SoldeCompte>& soldes) {
    Totaux t;
    for (const SoldeCompte& s : soldes) {
        t.debit += s.debit;
        t.credit += s.credit;
        t.solde += s.solde();
        // The account type plays no part in this split. Accounts with 300/100 and 50/250 in
        // debit/credit add 200 to each side.
        const Decimal net = s.debit - s.credit;
        if (net.est_negatif())
            t.soldes_crediteurs += -net;
        else
            t.soldes_debiteurs += net;
    }
    return t;
}

}  // namespace grand_livre
