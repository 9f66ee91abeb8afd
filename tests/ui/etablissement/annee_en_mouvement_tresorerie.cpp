// CTest label: annee_en_mouvement
// « Finances » › « Trésorerie : entrées, sorties, solde » on a school whose year runs from
// September to July and whose enrolment receipts come in August, before its first day: the
// chart counts the entries of the year by the year they belong to, so that its balance at the
// year's end is the sum of the treasury lines (class 5) of the year's validated entries as the
// API lists them, the ledger's « 5 · Trésorerie ».
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "soutien/ecole_septembre.h"
#include "ui/etablissement/finances.h"
#include "ui/kit/graphiques.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using inscriptions_essai::attendre;
using inscriptions_essai::Poste;

QString texte(const Json& l, const char* cle) { return valeurs::texte_ou_vide(l, cle); }

// Every row of a resource on the instance, page after page.
std::vector<Json> tout(const soutien::InstanceDemo& instance, const QString& ressource) {
    std::vector<Json> lignes;
    QString chemin = QStringLiteral("/ressources/") + ressource + QStringLiteral("/?taille=1000");
    while (!chemin.isEmpty()) {
        const Json page = instance.appeler(QStringLiteral("GET"), chemin, nullptr, instance.jeton()).json;
        chemin.clear();
        if (!page.is_object() || !page.contains("results")) break;
        for (const Json& l : page["results"]) lignes.push_back(l);
        const QString suivante = texte(page, "next");
        if (const qsizetype ou = suivante.indexOf(QStringLiteral("/api/v1/")); ou >= 0) chemin = suivante.mid(ou + 7);
    }
    return lignes;
}

// The school, and its pupils' enrolment fees paid in cash in August, a month before the year.
void preparer(soutien::InstanceDemo& instance) {
    const soutien::EcoleSeptembre& e = soutien::creer_ecole_septembre(instance);
    int k = 0;
    for (const auto& [eleve, inscription] : e.inscriptions) {
        const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/encaissements/"),
                                        Json{{"inscription", json::utf8(inscription)},
                                             {"type_paiement", "inscription"},
                                             {"montant", 7500 + 500 * (k % 3)},
                                             {"annee", 2026},
                                             {"mode_paiement", "especes"},
                                             {"date_paiement", k % 2 ? "2026-08-20" : "2026-08-27"}},
                                        instance.jeton());
        if (r.statut != 201) throw Erreur(QString::fromUtf8(r.corps));
        ++k;
    }
}

// The last value of a series in a chart's text, none when it has no such column.
std::optional<double> derniere(const graphiques::Toile* t, const QString& serie) {
    const QStringList lignes = t->tsv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lignes.size() < 2) return std::nullopt;
    const qsizetype c = lignes[0].split(QLatin1Char('\t')).indexOf(serie);
    if (c < 0) return std::nullopt;
    const QStringList cellules = lignes.back().split(QLatin1Char('\t'));
    if (cellules.size() <= c) return std::nullopt;
    QString n = cellules[c];
    n.remove(QLatin1Char(' ')).remove(QChar(0x202F)).remove(QChar(0xA0)).replace(QLatin1Char(','), QLatin1Char('.'));
    return n.toDouble();
}

}  // namespace

TEST(AnneeEnMouvementTresorerie, LaTresorerieDeLAnneeCompteSesRecettesDAvantSonPremierJour) {
    Poste p(preparer);
    espace::Espace& e = *p.e;
    e.resize(1366, 768);
    const soutien::EcoleSeptembre& ecole = soutien::creer_ecole_septembre(p.instance);

    // The year's validated entries and their treasury lines; some before the year's first day.
    double attendu = 0;
    long long avant = 0;
    for (const Json& x : tout(p.instance, QStringLiteral("ecritures"))) {
        if (texte(x, "ecole") != ecole.ecole || texte(x, "annee_scolaire") != ecole.annee ||
            texte(x, "statut") == QLatin1String("brouillard"))
            continue;
        avant += texte(x, "date").left(10) < QLatin1String(soutien::EcoleSeptembre::DEBUT) ? 1 : 0;
        for (const Json& l : valeurs::champ(x, "lignes"))
            if (texte(l, "compte_numero").startsWith(QLatin1Char('5')))
                attendu +=
                    valeurs::reel_ou(valeurs::champ(l, "debit"), 0) - valeurs::reel_ou(valeurs::champ(l, "credit"), 0);
    }
    ASSERT_GT(avant, 0);
    ASSERT_GT(attendu, 0);

    ASSERT_NE(e.selecteur, nullptr);
    ASSERT_TRUE(parcours::choisir(e.selecteur, e.selecteur->findData(ecole.ecole)));
    ASSERT_TRUE(parcours::ouvrir_du_volet(e, QStringLiteral("Finances")));
    std::optional<double> solde;
    attendre(
        [&] {
            solde.reset();
            for (graphiques::Toile* t : e.findChildren<graphiques::Toile*>())
                if (t->isVisible() && t->tsv.contains(QStringLiteral("Entrées")))
                    solde = derniere(t, QStringLiteral("Solde"));
            return solde && std::abs(*solde - attendu) < 0.5;
        },
        60000);
    ASSERT_TRUE(solde.has_value());
    EXPECT_NEAR(*solde, attendu, 0.5);
}
