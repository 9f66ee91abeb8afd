// CTest label: passage_annee
// The year-transition screen reads the server only: the first opening makes two reads, the
// second with the three identifiers the first chose; without the server nothing comes from
// anywhere else; a refusal is said with the server's words. Then what it draws: the subtitle
// counted from the rows, the rows of pupils already enrolled, the averages in French.
#include "ui/etablissement/passage_annee_poste.h"

#include "ui/cadre/espace.h"

#include <QSet>
#include <QUrlQuery>

using essai_passage::Poste;
using essai_passage::t;
using ui::passage::EcranPassage;

namespace {

// The subtitle the rows of an answer call for.
QString sous_titre_attendu(const Json& reponse) {
    long long admis = 0, redouble = 0, sans = 0, n = 0;
    QString libelle;
    for (const Json& a : reponse["annees"])
        if (a["id"] == reponse["cible"]) libelle = t(a, "libelle");
    for (const Json& l : reponse["lignes"]) {
        ++n;
        admis += l["decision"] == "Admis" ? 1 : 0;
        redouble += l["decision"] == "Redouble" ? 1 : 0;
        sans += l["sans_classe"] == true ? 1 : 0;
    }
    QString s = QString::number(n) + QStringLiteral(" élèves à reconduire vers ") + libelle + QStringLiteral(" · ") +
                QString::number(admis) + QStringLiteral(" admis · ") + QString::number(redouble) +
                QStringLiteral(" redoublent");
    if (sans > 0) s += QStringLiteral(" · ") + QString::number(sans) + QStringLiteral(" sans classe d'accueil");
    return s;
}

}  // namespace

TEST(PassageLecture, la_premiere_ouverture_lit_deux_fois_puis_avec_les_trois_identifiants) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.ouvrir();
    const QList<QUrl> lues = p.lectures();
    ASSERT_EQ(lues.size(), 2) << p.relais.adresses.join(QLatin1Char(' ')).toStdString();
    for (const char* cle : {"source", "cible", "classe"}) {
        EXPECT_FALSE(listes::porte(lues[0], QString::fromLatin1(cle))) << cle;
        EXPECT_FALSE(listes::parametre(lues[1], QString::fromLatin1(cle)).isEmpty()) << cle;
    }
    // The second read names what the first answer chose: the running year towards the year in
    // preparation, the first class; the choosers show them.
    const Json reponse = p.proposition();
    EXPECT_EQ(listes::parametre(lues[1], QStringLiteral("source")), t(reponse, "source"));
    EXPECT_EQ(listes::parametre(lues[1], QStringLiteral("cible")), t(reponse, "cible"));
    EXPECT_EQ(listes::parametre(lues[1], QStringLiteral("classe")), t(reponse, "classe"));
    const auto [ouverte, close] = soutien::annees_de(*p.client, p.ecole);
    EXPECT_EQ(t(reponse, "source"), t(ouverte, "id"));
    EXPECT_EQ(p.ecran->choix_source->currentText(), t(ouverte, "libelle"));
    EXPECT_EQ(p.ecran->choix_source->count(), 3);
    EXPECT_EQ(p.ecran->choix_classe_->currentText(), t(reponse["classes"][0], "nom"));
    EXPECT_EQ(p.reseau.back(), std::make_pair(true, QString()));
    EXPECT_TRUE(p.bandeau().isEmpty()) << p.bandeau().toStdString();

    // Opening again reads nothing: the demand was served.
    const qsizetype avant = p.lectures().size();
    p.rouvrir();
    EXPECT_EQ(p.lectures().size(), avant);
}

TEST(PassageLecture, sans_le_serveur_ni_miroir_ni_cache_et_un_refus_dit_par_le_serveur) {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache(dossier.chemin(), instance.identifiant());
    {
        Poste premier(instance, {}, {}, &cache);
        premier.ouvrir();
        ASSERT_GT(premier.tableau()->rowCount(), 0);
    }
    Poste p(instance, {}, {}, &cache);
    instance.arreter();
    p.ouvrir();
    EXPECT_EQ(p.bandeau(), EcranPassage::RIEN_EN_MEMOIRE);
    EXPECT_EQ(p.ton(), QStringLiteral("alerte"));
    EXPECT_EQ(p.tableau()->rowCount(), 0);
    EXPECT_EQ(p.ecran->choix_source->count(), 0);
    ASSERT_FALSE(p.reseau.empty());
    EXPECT_FALSE(p.reseau.back().first);

    soutien::InstanceDemo autre;
    Poste comptable(autre, soutien::COMPTABLE, soutien::MDP_ROLES);
    comptable.ouvrir();
    EXPECT_TRUE(comptable.bandeau().startsWith(QStringLiteral("L'établissement a répondu : ")))
        << comptable.bandeau().toStdString();
    EXPECT_GT(comptable.bandeau().size(), QStringLiteral("L'établissement a répondu : ").size());
    EXPECT_EQ(comptable.ton(), QStringLiteral("erreur"));
    EXPECT_EQ(comptable.tableau()->rowCount(), 0);
}

TEST(PassageLecture, le_sous_titre_les_inscrits_et_les_moyennes_en_francais) {
    soutien::InstanceDemo instance;
    Poste p(instance);
    p.ouvrir();
    Json reponse = p.proposition();
    ASSERT_GT(reponse["lignes"].size(), 0u);
    EXPECT_EQ(p.sous_titre(), sous_titre_attendu(reponse));
    EXPECT_EQ(p.tableau()->rowCount(), static_cast<int>(reponse["lignes"].size()));
    EXPECT_TRUE(p.ecran->avancement->text().startsWith(QStringLiteral("Reconduction : ")));
    // One current class: its column is hidden.
    EXPECT_TRUE(p.tableau()->isColumnHidden(3));
    for (int r = 0; r < p.tableau()->rowCount(); ++r) {
        const Json& l = reponse["lignes"][static_cast<std::size_t>(r)];
        SCOPED_TRACE(l.dump());
        EXPECT_EQ(p.cellule(r, 1), t(l, "eleve_nom"));
        const QString moyenne = p.cellule(r, 4);
        if (l["moyenne"].is_null()) {
            EXPECT_EQ(moyenne, QStringLiteral("—"));
        } else {
            // Two decimals after a comma, then the scale: « 12,50 / 20 », « 9,00 / 10 ».
            const QString attendu =
                QString::number(l["moyenne"].get<double>(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
                QStringLiteral(" / ") + QString::number(l["bareme"].get<double>());
            EXPECT_EQ(moyenne, attendu);
        }
        EXPECT_EQ(p.coche(r)->isChecked(), l["sans_classe"] != true);
        EXPECT_TRUE(p.coche(r)->isEnabled());
        EXPECT_EQ(p.decision(r)->currentData().toString(),
                  l["redouble"] == true ? QStringLiteral("redouble") : QStringLiteral("admis"));
    }

    // Back one year for the source, then one for the receiving year: last year's pupils all
    // went on into the running year, so every row is enrolled already.
    p.deplacer(p.ecran->choix_source, -1);
    p.deplacer(p.ecran->choix_cible, -1);
    reponse = p.proposition();
    ASSERT_GT(reponse["lignes"].size(), 0u);
    const auto [ouverte, close] = soutien::annees_de(*p.client, p.ecole);
    EXPECT_EQ(t(reponse, "source"), t(close, "id"));
    EXPECT_EQ(t(reponse, "cible"), t(ouverte, "id"));
    EXPECT_EQ(p.sous_titre(), sous_titre_attendu(reponse));
    for (int r = 0; r < p.tableau()->rowCount(); ++r) {
        EXPECT_FALSE(p.coche(r)->isChecked());
        EXPECT_FALSE(p.coche(r)->isEnabled());
        EXPECT_EQ(p.cellule(r, 7), QStringLiteral("Déjà inscrit"));
        EXPECT_TRUE(p.decision(r)->isEnabled());
    }
    // The ring counts them under its title.
    EXPECT_EQ(p.ecran->graphique->count(), 2);
}

TEST(PassageLecture, le_registre_de_l_espace_construit_l_ecran_de_passage) {
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"));
    capacites::Capacites capacites;
    const espace::Fabrique* fabrique = espace::fabrique_de(QStringLiteral("passage_annee"));
    ASSERT_NE(fabrique, nullptr);
    std::unique_ptr<ecran::EcranMetier> ecran((*fabrique)(&client, &capacites, nullptr));
    ASSERT_TRUE(qobject_cast<EcranPassage*>(ecran.get()));
    EXPECT_EQ(ecran->titre(), QStringLiteral("Passage d'année"));
    EXPECT_EQ(ecran->parent(), nullptr);
}
