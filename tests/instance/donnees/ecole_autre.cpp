// CTest label: moyennes_exactes
// The school set up unlike the demo's, as the instance holds it once made through its API: its
// year of January to December, its class created without a scale nor a formula marked as its
// cycle is, its level's coefficients, its pupils enrolled and its marks.
#include "soutien/ecole_autre.h"
#include "socle/valeurs.h"

#include <gtest/gtest.h>

#include <set>

using soutien::EcoleAutre;
using soutien::InstanceDemo;

namespace {

Json ligne(const InstanceDemo& instance, const QString& jeton, const QString& ressource, const QString& id) {
    const auto r = instance.appeler("GET", QStringLiteral("/ressources/%1/%2/").arg(ressource, id), nullptr, jeton);
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    return r.json;
}

QString t(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

}  // namespace

TEST(EcoleAutre, FaiteParLApiTelleQuElleEstDemandee) {
    InstanceDemo instance;
    const EcoleAutre& e = soutien::creer_ecole_autre(instance);
    EXPECT_EQ(&soutien::creer_ecole_autre(instance), &e);  // once per instance
    const QString jeton = instance.jeton();

    const Json annee = ligne(instance, jeton, QStringLiteral("annees-scolaires"), e.annee);
    EXPECT_EQ(t(annee, "libelle"), QStringLiteral("2026"));
    EXPECT_EQ(t(annee, "date_debut"), QStringLiteral("2026-01-01"));
    EXPECT_EQ(t(annee, "date_fin"), QStringLiteral("2026-12-31"));
    EXPECT_EQ(valeurs::champ(annee, "est_active"), true);
    EXPECT_EQ(t(annee, "ecole"), e.ecole);

    // The class sent without a scale nor a formula is marked as its cycle is.
    const Json cycle = ligne(instance, jeton, QStringLiteral("cycles"), e.cycle);
    const Json classe = ligne(instance, jeton, QStringLiteral("classes"), e.classe_100);
    EXPECT_EQ(valeurs::reel(valeurs::champ(classe, "note_sur")), 100.0);
    EXPECT_EQ(valeurs::reel(valeurs::champ(classe, "note_sur")), valeurs::reel(valeurs::champ(cycle, "bareme_defaut")));
    EXPECT_EQ(t(classe, "formule_moyenne"), t(cycle, "formule_defaut"));
    const Json formule = ligne(instance, jeton, QStringLiteral("formules-moyenne"), t(classe, "formule_moyenne"));
    EXPECT_EQ(t(formule, "mode"), QStringLiteral("blocs"));
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(formule, "poids_controle_continu"), 0), EcoleAutre::POIDS_CC);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(formule, "poids_epreuve"), 0), EcoleAutre::POIDS_EPREUVE);
    // The class on 20 keeps what it was sent.
    const Json sur_20 = ligne(instance, jeton, QStringLiteral("classes"), e.classe_20);
    EXPECT_EQ(valeurs::reel(valeurs::champ(sur_20, "note_sur")), 20.0);
    EXPECT_EQ(t(sur_20, "formule_moyenne"), e.formule_simple);
    EXPECT_EQ(t(sur_20, "filiere"), e.filiere);

    // The levels' rows: 4, 1 and 0 on the first; on the second, a stream row beside the row
    // without stream of the same subject, and an empty coefficient.
    std::map<std::tuple<QString, QString, QString>, QString> coefficients;
    for (const Json& m : instance.lignes(QStringLiteral("matieres-niveau")))
        coefficients[{t(m, "niveau"), t(m, "matiere"), t(m, "filiere")}] = t(m, "coefficient");
    EXPECT_EQ(valeurs::reel(Json(json::utf8(coefficients.at({e.niveau_coefficients, e.mathematiques, {}})))), 4.0);
    EXPECT_EQ(valeurs::reel(Json(json::utf8(coefficients.at({e.niveau_coefficients, e.francais, {}})))), 1.0);
    EXPECT_EQ(valeurs::reel(Json(json::utf8(coefficients.at({e.niveau_coefficients, e.eps, {}})))), 0.0);
    EXPECT_NE(coefficients.at({e.niveau_filieres, e.mathematiques, e.filiere}),
              coefficients.at({e.niveau_filieres, e.mathematiques, {}}));
    EXPECT_TRUE(coefficients.at({e.niveau_filieres, e.eps, {}}).isEmpty());

    // Every pupil is enrolled in his class of the year; the fees' class has its price.
    std::size_t eleves = 0;
    for (const auto& [id_classe, ids] : e.eleves)
        for (const QString& eleve : ids) {
            ++eleves;
            ASSERT_TRUE(e.inscriptions.count(eleve));
            const Json i = ligne(instance, jeton, QStringLiteral("inscriptions"), e.inscriptions.at(eleve));
            EXPECT_EQ(t(i, "classe"), id_classe);
            EXPECT_EQ(t(i, "annee_scolaire"), e.annee);
            EXPECT_EQ(t(i, "statut"), QStringLiteral("validee"));
        }
    EXPECT_EQ(eleves, 14u);
    const Json frais = ligne(instance, jeton, QStringLiteral("classes"), e.classe_frais);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(frais, "tarif_mensuel"), 0), EcoleAutre::MENSUALITE);
    EXPECT_EQ(valeurs::entier_ou(valeurs::champ(frais, "frais_inscription"), 0), EcoleAutre::FRAIS_INSCRIPTION);

    // The marks: an evaluation on 40 in the class on 20, one pupil absent, one without French.
    const auto notes_de = [&](const QString& evaluation) {
        const auto r =
            instance.appeler("GET", QStringLiteral("/evaluations/%1/notes/").arg(evaluation), nullptr, jeton);
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        return r.json;
    };
    bool sur_40 = false, absent = false;
    std::set<QString> matieres_notees_sans_francais;
    for (const QString& ev : e.evaluations.at(e.classe_20)) {
        const Json g = notes_de(ev);
        sur_40 |= valeurs::reel(valeurs::champ(g["evaluation"], "bareme")) == 40.0;
    }
    for (const QString& ev : e.evaluations.at(e.classe_100)) {
        const Json g = notes_de(ev);
        EXPECT_EQ(t(g["evaluation"], "periode"), e.periode);
        for (const Json& l : g["lignes"]) {
            if (t(l, "eleve") == e.absent) absent |= valeurs::champ(l, "absent") == true;
            if (t(l, "eleve") == e.sans_francais && !valeurs::champ(l, "valeur").is_null())
                matieres_notees_sans_francais.insert(t(g["evaluation"], "matiere"));
        }
    }
    EXPECT_TRUE(sur_40);
    EXPECT_TRUE(absent);
    EXPECT_EQ(matieres_notees_sans_francais, (std::set<QString>{e.mathematiques, e.eps}));
}
