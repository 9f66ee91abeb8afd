// CTest label: rien_en_vol
// The writes the server refused are not hidden: five writes queued on the teacher's workstation
// (subjects and a payment he may not create, a mark and a roll call of a grid and a class the
// server does not know) are refused at the replay; the palette finds them, and
// the status bar's count opens them on the profile screen, each with the server's sentence and what
// was typed, under the names of its form or by the pupils' names; « Copier » puts both on the clipboard, « Laisser »
// lets one go and the count follows.
#include "catalogue/ressources.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/jour_des_essais.h"
#include "ui/cadre/espace.h"
#include "ui/kit/widgets.h"
#include "ui/profil/profil.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using parcours::attendre;

// The label a field has in its resource's form.
QString libelle_du_champ(const char* ressource, const char* cle) {
    const ressources::Ressource* r = ressources::trouver(QString::fromLatin1(ressource));
    if (!r) return QString();
    for (const ressources::Champ& c : r->champs)
        if (c.cle == QLatin1String(cle)) return c.libelle;
    return QString();
}

}  // namespace

TEST(EcrituresRefusees, LeCompteDeLaBarreLesOuvreAvecLeurRaisonEtCeQuiEtaitSaisi) {
    parcours::PosteEnseignant p;
    for (const char* nom : {"Latin", "Grec"})
        p.file->empiler(QStringLiteral("Nouvelle matière ") + QLatin1String(nom), QStringLiteral("POST"),
                        QStringLiteral("/ressources/matieres/"),
                        Json{{"nom", nom}, {"code", QString::fromLatin1(nom).left(3).toUpper().toStdString()}}, {},
                        QStringLiteral("matieres"));
    // A payment, which a teacher may not record, as the form writes it with its identifier drawn here.
    const QString id = QStringLiteral("versement-refuse-1");
    const QDate jour = soutien::aujourdhui_a_l_ecole();
    p.file->empiler(QStringLiteral("Encaissements : Awa"), QStringLiteral("POST"), QStringLiteral("/encaissements/"),
                    Json{{"id", id.toStdString()},
                         {"reference_client", id.toStdString()},
                         {"inscription", "inscription-de-awa"},
                         {"type_paiement", "mensualite"},
                         {"montant", 7000},
                         {"mode_paiement", "especes"},
                         {"date_paiement", jour.toString(Qt::ISODate).toStdString()}},
                    id, QStringLiteral("encaissements"), id, true);
    // A mark and a roll call, as the grade grid and « Appel » write them, for a grid and a class the
    // server does not know.
    p.file->empiler(QStringLiteral("Notes — Devoir perdu"), QStringLiteral("POST"),
                    QStringLiteral("/evaluations/evaluation-inconnue/notes/"),
                    Json{{"notes", Json::array({Json{{"eleve", "e-1"},
                                                     {"valeur", "14.5"},
                                                     {"absent", false},
                                                     {"appreciation", "Bien"},
                                                     {"avant", Json{{"valeur", nullptr}}}},
                                                Json{{"eleve", "e-2"}, {"valeur", nullptr}, {"absent", true}}})},
                         {"lignes", Json::array({Json{{"eleve", "e-1"}, {"nom_complet", "Awa Traoré"}},
                                                 Json{{"eleve", "e-2"}, {"nom_complet", "Moussa Keïta"}},
                                                 Json{{"eleve", "e-3"}, {"nom_complet", "Fanta Sow"}}})}},
                    QStringLiteral("notes:evaluation-inconnue"));
    p.file->empiler(QStringLiteral("Appel — Classe perdue"), QStringLiteral("POST"),
                    QStringLiteral("/classes/classe-inconnue/appel/"),
                    Json{{"date", jour.toString(Qt::ISODate).toStdString()},
                         {"lignes", Json::array({Json{{"eleve", "e-1"}, {"statut", "absent"}, {"avant", "present"}},
                                                 Json{{"eleve", "e-2"}, {"statut", "retard"}, {"avant", "present"}},
                                                 Json{{"eleve", "e-3"}, {"statut", "present"}, {"avant", "present"}}})},
                         {"appel", Json::array({Json{{"eleve", "e-1"}, {"nom_complet", "Awa Traoré"}},
                                                Json{{"eleve", "e-2"}, {"nom_complet", "Moussa Keïta"}},
                                                Json{{"eleve", "e-3"}, {"nom_complet", "Fanta Sow"}}})}},
                    QStringLiteral("appel:classe-inconnue:") + jour.toString(Qt::ISODate));
    widgets::BarreEtat* barre = p.espace->barre;
    // « Synchroniser maintenant »: the replay, which the server refuses.
    soutien::touche(Qt::Key_F9, Qt::NoModifier, p.espace.get());
    ASSERT_TRUE(attendre([&] { return barre->texte().contains(QStringLiteral("5 écritures refusées")); }, 60000))
        << barre->texte().toStdString();
    ASSERT_EQ(p.file->nombre(), 0);

    // The palette finds them too.
    ASSERT_TRUE(soutien::commander(*p.espace, QStringLiteral("Voir les écritures refusées")));
    EXPECT_NE(qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant()), nullptr);
    ASSERT_TRUE(soutien::commander(*p.espace, QStringLiteral("Revenir à l'écran précédent")));
    ASSERT_EQ(qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant()), nullptr);

    soutien::cliquer(barre->zone_file());
    auto* profil = qobject_cast<ui::profil::EcranProfil*>(p.espace->ecran_courant());
    ASSERT_NE(profil, nullptr);
    ASSERT_TRUE(attendre([&] { return profil->bloc_refus->isVisible() && profil->gestes_refus.size() == 5; }));
    const std::vector<attente::Rejet> rejets = p.file->rejets();
    ASSERT_EQ(rejets.size(), 5u);
    // Each field under the name its form gives it, in the catalogue.
    const auto dit = [](const char* ressource, const char* cle, const QString& valeur) {
        return libelle_du_champ(ressource, cle) + QStringLiteral(" : ") + valeur;
    };
    // In the order of the body, as the form wrote it.
    const QString latin_saisi = dit("matieres", "nom", QStringLiteral("Latin")) + QStringLiteral(" · ") +
                                dit("matieres", "code", QStringLiteral("LAT"));
    int latin = -1, versement = -1, notes = -1, appel = -1;
    for (int i = 0; i < 5; ++i) {
        const QString ligne = profil->lignes_refus[i]->text();
        const QString saisie = profil->gestes_refus[i].saisie->text();
        EXPECT_FALSE(rejets[static_cast<std::size_t>(i)].raison.isEmpty());
        EXPECT_TRUE(ligne.contains(rejets[static_cast<std::size_t>(i)].raison.toHtmlEscaped())) << ligne.toStdString();
        EXPECT_TRUE(saisie.startsWith(QStringLiteral("Saisi : "))) << saisie.toStdString();
        if (saisie.contains(latin_saisi)) latin = i;
        if (ligne.contains(QStringLiteral("Encaissements : Awa"))) versement = i;
        if (ligne.contains(QStringLiteral("Notes — Devoir perdu"))) notes = i;
        if (ligne.contains(QStringLiteral("Appel — Classe perdue"))) appel = i;
        // « Ouvrir » where the write belongs to a list.
        EXPECT_EQ(profil->gestes_refus[i].ouvrir != nullptr, !rejets[static_cast<std::size_t>(i)].ressource.isEmpty());
    }
    ASSERT_GE(latin, 0);
    ASSERT_GE(versement, 0);
    ASSERT_GE(notes, 0);
    ASSERT_GE(appel, 0);

    // The mark and the roll call say each pupil by his name: the marks sent, the pupils not present
    // and how many were.
    EXPECT_EQ(profil->gestes_refus[notes].saisie->text(),
              QStringLiteral("Saisi : Awa Traoré : 14.5 (Bien) · Moussa Keïta : absent"));
    EXPECT_EQ(profil->gestes_refus[appel].saisie->text(),
              QStringLiteral("Saisi : Jour : ") + jour.toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" · Awa Traoré : Absent · Moussa Keïta : Retard · 1 présent"));

    // The payment says its choices by their labels and its day as it was typed, and not the keys
    // nobody typed.
    const QString paye = profil->gestes_refus[versement].saisie->text();
    for (const QString& attendu :
         {dit("encaissements", "type_paiement", QStringLiteral("Mensualité")),
          dit("encaissements", "mode_paiement", QStringLiteral("Espèces")),
          dit("encaissements", "montant", QStringLiteral("7000")),
          dit("encaissements", "date_paiement", jour.toString(QStringLiteral("dd/MM/yyyy")))}) {
        EXPECT_TRUE(paye.contains(attendu)) << attendu.toStdString() << " / " << paye.toStdString();
    }
    EXPECT_FALSE(paye.contains(id)) << paye.toStdString();

    // « Copier »: the refusal, its reason and what was typed.
    soutien::cliquer(profil->gestes_refus[latin].copier);
    const QString copie = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copie.startsWith(QStringLiteral("Nouvelle matière Latin — "))) << copie.toStdString();
    EXPECT_TRUE(copie.contains(rejets[static_cast<std::size_t>(latin)].raison)) << copie.toStdString();
    EXPECT_TRUE(copie.endsWith(QStringLiteral("Saisi : ") + latin_saisi)) << copie.toStdString();

    // « Laisser »: that one goes, the others stay, the count follows.
    soutien::cliquer(profil->gestes_refus[latin].laisser);
    ASSERT_TRUE(attendre([&] { return profil->gestes_refus.size() == 4; }));
    bool grec = false;
    for (const auto& g : profil->gestes_refus)
        grec = grec || g.saisie->text().contains(dit("matieres", "nom", QStringLiteral("Grec")));
    EXPECT_TRUE(grec);
    EXPECT_TRUE(attendre([&] { return barre->texte().contains(QStringLiteral("4 écritures refusées")); }))
        << barre->texte().toStdString();
    ASSERT_EQ(p.file->rejets().size(), 4u);
    for (const attente::Rejet& r : p.file->rejets()) EXPECT_NE(r.libelle, QStringLiteral("Nouvelle matière Latin"));
}
