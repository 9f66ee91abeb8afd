// CTest label: l_annee_close_est_close
// A credit a family holds on a closed year is given back from the open year's pupil record, as a
// secretary works: a pupil of the open year paid a month twice on an earlier year of the demo
// school, since closed; his record names that credit under « Années clôturées » with « Rendre
// l'avoir »; the click asks a confirmation naming the payment and its amount, then the payment is
// refunded today and the record, read again, no longer shows the credit. A payment another post
// gave back meanwhile is refused with the server's own sentence, and nothing changes. The credit and the
// payment expected are counted here from the API's rows (the enrolment, its payments).
#include "ui/ressource/caisse_commun.h"

#include "soutien/instance_demo.h"
#include "ui/fiche/fiche_eleve.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace caisse;

namespace {

long long n(const Json& l, const char* cle) { return valeurs::entier_ou(valeurs::champ(l, cle), 0); }

soutien::InstanceDemo::Reponse appeler(const QString& methode, const QString& chemin, const Json& corps = nullptr) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    return i.appeler(methode, chemin, corps, i.jeton());
}

QString creer(const QString& ressource, const Json& corps) {
    const auto r = appeler(QStringLiteral("POST"), QStringLiteral("/ressources/%1/").arg(ressource), corps);
    EXPECT_EQ(r.statut, 201) << ressource.toStdString() << " " << r.corps.toStdString();
    return texte_de(r.json, "id");
}

// What the enrolment's settled payments bring beyond its dues (its fees and its schooling less its
// discount, the pupil there the whole year): the credit, as the rows count it.
long long avoir_compte(const QString& inscription) {
    const Json i = ligne_du_serveur(QStringLiteral("inscriptions"), inscription);
    long long paye = 0;
    for (const Json& v : lignes_du_serveur(QStringLiteral("encaissements")))
        if (texte_de(v, "inscription") == inscription && texte_de(v, "statut") == QStringLiteral("paye"))
            paye += n(v, "montant");
    const long long scolarite = n(i, "montant_scolarite");
    return paye - (n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite));
}

struct Famille {
    QString eleve, nom, inscription, de_trop, encore_de_trop;
    long long montant_de_trop = 0;
};

// On the demo school, an earlier year 2023-2024 with one class; a pupil of the open year enrolled
// there too, who paid his whole due, then a month twice more; the year then closed.
Famille une_famille_en_avoir() {
    Famille f;
    const Json ouverte = soutien::classe_ouverte(essai_commandes::instance(), essai_commandes::instance().jeton());
    EXPECT_TRUE(ouverte.is_object());
    const std::string ecole = texte_de(ouverte, "ecole").toStdString();
    const QString annee = creer(QStringLiteral("annees-scolaires"), Json{{"ecole", ecole},
                                                                         {"libelle", "2023-2024"},
                                                                         {"date_debut", "2023-10-01"},
                                                                         {"date_fin", "2024-06-30"},
                                                                         {"est_active", false}});
    const QString classe = creer(QStringLiteral("classes"), Json{{"nom", "CM2 R"},
                                                                 {"niveau", valeurs::champ(ouverte, "niveau")},
                                                                 {"capacite", 30},
                                                                 {"tarif_mensuel", 9000},
                                                                 {"frais_inscription", 4000},
                                                                 {"annee_scolaire", annee.toStdString()},
                                                                 {"ecole", ecole}});
    f.nom = QStringLiteral("Tirera-Kéïta");
    f.eleve = creer(QStringLiteral("eleves"), Json{{"prenom", "Mariam"},
                                                   {"nom", f.nom.toStdString()},
                                                   {"sexe", "F"},
                                                   {"date_naissance", "2013-04-11"},
                                                   {"classe", valeurs::champ(ouverte, "id")},
                                                   {"annee_scolaire", valeurs::champ(ouverte, "annee_scolaire")}});
    f.inscription = creer(QStringLiteral("inscriptions"), Json{{"eleve", f.eleve.toStdString()},
                                                               {"classe", classe.toStdString()},
                                                               {"annee_scolaire", annee.toStdString()},
                                                               {"date_inscription", "2023-10-01"},
                                                               {"type_inscription", "nouveau"},
                                                               {"frais_inscription", 4000},
                                                               {"montant_scolarite", 81000},
                                                               {"statut", "validee"}});
    const Json i = ligne_du_serveur(QStringLiteral("inscriptions"), f.inscription);
    const long long scolarite = n(i, "montant_scolarite");
    const long long du = n(i, "frais_inscription") + scolarite - std::clamp(n(i, "remise"), 0LL, scolarite);
    EXPECT_GT(du, 0) << json::compact(i);
    const auto verser = [&](long long montant, const char* le) {
        return creer(QStringLiteral("encaissements"), Json{{"inscription", f.inscription.toStdString()},
                                                           {"type_paiement", "mensualite"},
                                                           {"mois", 3},
                                                           {"annee", 2024},
                                                           {"montant", montant},
                                                           {"mode_paiement", "especes"},
                                                           {"date_paiement", le}});
    };
    verser(du, "2024-03-04");
    f.montant_de_trop = 9000;
    f.encore_de_trop = verser(f.montant_de_trop, "2024-03-11");
    f.de_trop = verser(f.montant_de_trop, "2024-03-18");
    const auto close = appeler(QStringLiteral("POST"),
                               QStringLiteral("/ressources/annees-scolaires/%1/cloturer/").arg(annee), Json::object());
    EXPECT_EQ(close.statut, 200) << close.corps.toStdString();
    return f;
}

const Json* arriere_de(const fiche::FicheEleve* f, const QString& inscription) {
    for (const Json& a : valeurs::champ(f->fiche, "arrieres"))
        if (texte_de(a, "inscription") == inscription) return &a;
    return nullptr;
}

}  // namespace

TEST(AvoirDeLaFiche, UnAvoirDeLAnneeCloseSeRendDepuisLaFicheDeLAnneeOuverte) {
    const Famille famille = une_famille_en_avoir();
    ASSERT_FALSE(famille.de_trop.isEmpty());
    const long long avoir = avoir_compte(famille.inscription);
    ASSERT_EQ(avoir, 2 * famille.montant_de_trop);

    Poste poste;
    espace::Espace& e = *poste.e;
    e.resize(1366, 768);
    auto* eleves = liste_par_le_rail(e, QStringLiteral("r:eleves"));
    ASSERT_NE(eleves, nullptr);
    auto* t = eleves->tableau;
    // Her row in the open year's list, found by her name, opened by a double click.
    int rang = -1;
    ASSERT_TRUE(attendre([&] {
        for (int r = 0; r < t->model()->rowCount() && rang < 0; ++r)
            for (int c = 0; c < t->model()->columnCount(); ++c)
                if (t->model()->index(r, c).data().toString().contains(famille.nom)) rang = r;
        return rang >= 0;
    }));
    int colonne = 0;
    while (t->isColumnHidden(colonne)) ++colonne;
    t->scrollTo(t->model()->index(rang, colonne));
    const QPoint ici = t->visualRect(t->model()->index(rang, colonne)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, ici);
    fiche::FicheEleve* f = nullptr;
    ASSERT_TRUE(attendre([&] {
        f = qobject_cast<fiche::FicheEleve*>(e.ecran_courant());
        return f && arriere_de(f, famille.inscription);
    })) << (f ? json::compact(valeurs::champ(f->fiche, "arrieres")) + json::compact(valeurs::champ(f->fiche, "eleve"))
              : std::string());
    ASSERT_EQ(texte_de(valeurs::champ(f->fiche, "eleve"), "id"), famille.eleve);

    // The record names the credit the rows count, and the payment it gives back whole.
    const Json arriere = *arriere_de(f, famille.inscription);
    EXPECT_EQ(n(arriere, "credit"), avoir);
    EXPECT_EQ(n(arriere, "reste_a_payer"), 0);
    const Json versement = valeurs::champ(arriere, "versement_a_rendre");
    ASSERT_EQ(texte_de(versement, "id"), famille.de_trop) << json::compact(arriere);
    EXPECT_EQ(n(versement, "montant"), famille.montant_de_trop);
    EXPECT_TRUE(f->boutons_des_arrieres.empty());
    ASSERT_EQ(f->boutons_des_avoirs.size(), 1u);
    QPushButton* rendre = f->boutons_des_avoirs.front();
    ASSERT_TRUE(attendre([&] { return rendre->isVisible(); }));

    // « Annuler » leaves it as it was.
    {
        modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Annuler")));
        cliquer(rendre);
    }
    EXPECT_EQ(texte_de(ligne_du_serveur(QStringLiteral("encaissements"), famille.de_trop), "statut"),
              QStringLiteral("paye"));

    // Meanwhile another post gives that payment back: the click is refused with the server's
    // sentence, the one the same change through the API reads, and the record is read again: the
    // credit left names the other payment it covers.
    ASSERT_EQ(appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/encaissements/%1/").arg(famille.de_trop),
                      Json{{"statut", "rembourse"}})
                  .statut,
              200);
    const auto refus =
        appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/encaissements/%1/").arg(famille.de_trop),
                Json{{"statut", "rembourse"}, {"si_inchange_depuis", valeurs::champ(versement, "updated_at")}});
    ASSERT_EQ(refus.statut, 409) << refus.corps.toStdString();
    const QString phrase = texte_de(refus.json, "message");
    ASSERT_FALSE(phrase.isEmpty()) << refus.corps.toStdString();
    {
        modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Rendre l'avoir")));
        cliquer(rendre);
    }
    EXPECT_TRUE(f->bandeau->texte().contains(phrase))
        << f->bandeau->texte().toStdString() << " / " << phrase.toStdString();
    EXPECT_EQ(avoir_compte(famille.inscription), famille.montant_de_trop);
    ASSERT_TRUE(attendre([&] {
        const Json* a = arriere_de(f, famille.inscription);
        return a && texte_de(valeurs::champ(*a, "versement_a_rendre"), "id") == famille.encore_de_trop &&
               n(*a, "credit") == famille.montant_de_trop && f->boutons_des_avoirs.size() == 1;
    })) << json::compact(valeurs::champ(f->fiche, "arrieres"));

    // Confirmed: the question names the payment and its amount; the payment is refunded.
    const Json ligne_de_trop = ligne_du_serveur(QStringLiteral("encaissements"), famille.encore_de_trop);
    QStringList questions;
    {
        modale::GuichetTemporaire guichet(repondre_par(QStringLiteral("Rendre l'avoir"), &questions));
        cliquer(f->boutons_des_avoirs.front());
    }
    const QString question = questions.join(QLatin1Char(' '));
    EXPECT_TRUE(question.contains(texte_de(ligne_de_trop, "numero_recu"))) << question.toStdString();
    QString chiffres;
    for (const QChar c : question)
        if (c.isDigit()) chiffres += c;
    EXPECT_TRUE(chiffres.contains(QString::number(famille.montant_de_trop))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("2023-2024"))) << question.toStdString();
    EXPECT_EQ(texte_de(ligne_du_serveur(QStringLiteral("encaissements"), famille.encore_de_trop), "statut"),
              QStringLiteral("rembourse"));
    EXPECT_EQ(avoir_compte(famille.inscription), 0);

    // Read again: no credit is left to show, nor to give back.
    ASSERT_TRUE(attendre([&] { return !arriere_de(f, famille.inscription) && f->boutons_des_avoirs.empty(); }))
        << json::compact(valeurs::champ(f->fiche, "arrieres"));
}
