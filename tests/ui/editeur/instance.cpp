// CTest label: editeur_modele
// The editor opened from the resource screen of templates against mirevo-instance: a template
// created, given an image, saved again as a change and opened again with its image drawn; a save
// the server refuses, said in the editor without a confirmation and kept a creation; offline, the
// save and the image queued and shown at once, then sent once.
#include "soutien/poste_demo.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/valeurs.h"
#include "soutien/acces/editeur.h"
#include "soutien/acces/kit.h"
#include "soutien/acces/ressource.h"
#include "soutien/attente.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/editeur/editeur_modele.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/vignettes.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using essai_ressource::demo;
using soutien::InstanceDemo;

namespace {

// The account's workstation with the templates and their images in its mirror, on their screen.
// The templates list is opened from the rail of the account's workspace, whose saves go through
// the write queue; `sans_reseau`: the workspace's client reaches no server.
struct Poste : essai_ressource::PosteDemo {
    explicit Poste(const QString& identifiant = demo().identifiant(), const QString& mot = demo().mot_de_passe())
        : PosteDemo({QStringLiteral("ecoles"), QStringLiteral("modeles-documents"), QStringLiteral("images-modeles")},
                    identifiant, mot),
          servies(capacites::depuis_reponse(client.get(QStringLiteral("/capacites/"), {}, false))) {}
    ~Poste() { poste.reset(); }
    ressource::EcranRessource* ecran(bool sans_reseau = false) {
        poste = std::make_unique<soutien::EspaceOuvert>(sans_reseau ? &hors : &client, nullptr, banc.miroir.get(),
                                                        banc.dossier.chemin(), QSize(1366, 768), &servies, &file);
        return soutien::ouvrir_la_liste(*poste->e, QStringLiteral("modeles-documents"));
    }
    capacites::Capacites servies;
    std::unique_ptr<soutien::EspaceOuvert> poste;
};

// The editor open in the workspace (the last one not finished).
editeur_modele::EditeurModele* ouvert(QWidget& e) {
    editeur_modele::EditeurModele* trouve = nullptr;
    soutien::attendre(
        [&] {
            for (auto* ed : e.findChildren<editeur_modele::EditeurModele*>())
                if (!ed->est_finie() && ed->isVisible()) trouve = ed;
            return trouve != nullptr;
        },
        5000);
    return trouve;
}

// A shown button of the editor by its text.
bool cliquer(QWidget* dans, const QString& texte) {
    QPushButton* trouve = nullptr;
    soutien::attendre(
        [&] {
            for (QPushButton* b : dans->findChildren<QPushButton*>())
                if (b->text() == texte && b->isVisible() && b->isEnabled()) trouve = b;
            return trouve != nullptr;
        },
        5000);
    if (!trouve) return false;
    QTest::mouseClick(trouve, Qt::LeftButton);
    return true;
}

void nommer(editeur_modele::EditeurModele& ed, const QString& texte) {
    QTest::mouseClick(ed.nom, Qt::LeftButton);
    QTest::keyClick(ed.nom, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(ed.nom, texte);
}

// An image block of the template's own images: added from the palette, its source taken from
// the keyboard, then chosen again so that its image rows show.
void bloc_image(editeur_modele::EditeurModele& ed) {
    ASSERT_TRUE(cliquer(&ed, QStringLiteral("Image")));
    QComboBox* source = nullptr;
    ASSERT_TRUE(soutien::attendre(
        [&] { return (source = ed.reglages->findChild<QComboBox*>(QStringLiteral("reglage_source"))) != nullptr; },
        5000));
    source->setFocus();
    QTest::keyClick(source, Qt::Key_End);
    const int r = static_cast<int>(ed.modele["blocs"].size()) - 1;
    ASSERT_EQ(valeurs::champ(ed.modele["blocs"][static_cast<size_t>(r)], "source"), Json("fichier"));
    QTest::keyClick(ed.liste, Qt::Key_Home);
    QTest::keyClick(ed.liste, Qt::Key_End);
}

QString png(const QString& dossier) {
    QImage i(12, 12, QImage::Format_RGB32);
    i.fill(Qt::darkMagenta);
    const QString chemin = QDir(dossier).filePath(QStringLiteral("cachet.png"));
    i.save(chemin, "PNG");
    return chemin;
}

}  // namespace

TEST(Instance, cree_image_modifie_et_rouvre) {
    InstanceDemo& instance = demo();
    Poste p;
    const QString fichier = png(p.banc.dossier.chemin());
    modale::GuichetTemporaire guichet(modale::Guichet{
        .fichier_a_ouvrir = [&](QWidget*, const QString&, const QString&, const QString&) { return fichier; }});
    ressource::EcranRessource* e = p.ecran();
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->bouton_nouveau, Qt::LeftButton);
    editeur_modele::EditeurModele* ed = ouvert(*p.poste->e);
    ASSERT_NE(ed, nullptr);
    nommer(*ed, QStringLiteral("Certificat image"));
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Enregistrer")));
    EXPECT_EQ(ed->bandeau->texte(), QStringLiteral("Modèle enregistré : vous pouvez maintenant y ajouter des images."));
    const QString id = ed->identifiant;
    ASSERT_FALSE(id.isEmpty());
    const auto cree = instance.appeler(QStringLiteral("GET"),
                                       QStringLiteral("/ressources/modeles-documents/") + id + QStringLiteral("/"),
                                       nullptr, instance.jeton());
    ASSERT_EQ(cree.statut, 200) << cree.corps.toStdString();
    EXPECT_EQ(cree.json.value("nom", ""), "Certificat image");
    EXPECT_EQ(p.file.nombre(), 0);

    // The image: stored on the server under the template, drawn at once.
    bloc_image(*ed);
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Ajouter une image (PNG, JPEG)…")));
    ASSERT_EQ(ed->images_du_modele.size(), 1u);
    const QString image = ed->images_du_modele[0].first;
    EXPECT_TRUE(ed->images.contains(QStringLiteral("fichier:") + image));
    const auto servie = instance.appeler(QStringLiteral("GET"),
                                         QStringLiteral("/ressources/images-modeles/") + image + QStringLiteral("/"),
                                         nullptr, instance.jeton());
    ASSERT_EQ(servie.statut, 200) << servie.corps.toStdString();
    EXPECT_EQ(servie.json.value("modele", ""), id.toStdString());

    // Saved again: a change of the same row, with the image block.
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Enregistrer")));
    EXPECT_EQ(ed->bandeau->texte(), QStringLiteral("Modèle enregistré."));
    const auto change = instance.appeler(QStringLiteral("GET"),
                                         QStringLiteral("/ressources/modeles-documents/") + id + QStringLiteral("/"),
                                         nullptr, instance.jeton());
    ASSERT_EQ(change.statut, 200);
    const Json& blocs = change.json["mise_en_page"]["blocs"];
    ASSERT_TRUE(blocs.is_array());
    EXPECT_EQ(valeurs::champ(blocs.back(), "fichier"), Json(image.toStdString()));
    QTest::keyClick(ed, Qt::Key_Escape);
    ASSERT_TRUE(ed->est_finie());

    // Opened again from the list once the image was fetched: drawn from the workstation's copy.
    synchro::tirer(p.client, *p.banc.miroir, {QStringLiteral("modeles-documents"), QStringLiteral("images-modeles")});
    soutien::actualiser(*p.poste->e);
    const auto rangee = [&] {
        for (size_t r = 0; r < e->lignes.size(); ++r)
            if (valeurs::texte_de(e->lignes[r], "id") == id) return static_cast<int>(r);
        return -1;
    };
    ASSERT_GE(rangee(), 0);
    for (int essai = 0; essai < 2; ++essai) {
        const QRect case_ = e->tableau->visualRect(e->tableau->model()->index(rangee(), 0));
        QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, {}, case_.center());
        QTest::mouseClick(e->bouton_modifier, Qt::LeftButton);
        ed = ouvert(*p.poste->e);
        ASSERT_NE(ed, nullptr);
        if (ed->images.contains(QStringLiteral("fichier:") + image)) break;
        QTest::keyClick(ed, Qt::Key_Escape);
        // The thread that reads the thumbnails, which no person waits for: its end awaited.
        if (essai::acces(essai::acces(e)._vignettes())._fil())
            essai::acces(essai::acces(e)._vignettes())._fil()->wait();
        QApplication::processEvents();
    }
    EXPECT_EQ(ed->identifiant, id);
    EXPECT_TRUE(ed->images.contains(QStringLiteral("fichier:") + image));
    EXPECT_FALSE(ed->images.value(QStringLiteral("fichier:") + image).isNull());
    ed->reject();
}

TEST(Instance, refus_du_serveur_dit_sans_confirmation) {
    InstanceDemo& instance = demo();
    instance.creer_compte(
        Json{{"identifiant", "essai-lecteur-modeles"}, {"mot_de_passe", "m0t-de-passe"}, {"droits", {"scolarite"}}});
    Poste p(QStringLiteral("essai-lecteur-modeles"), QStringLiteral("m0t-de-passe"));
    ressource::EcranRessource* e = p.ecran();
    ASSERT_NE(e, nullptr);
    // Its rights hide « Nouveau »: the editor is opened as the button would open it, to meet the
    // server's own refusal.
    EXPECT_FALSE(e->bouton_nouveau->isVisible());
    e->ouvrir_l_editeur_de_modele(Json());
    editeur_modele::EditeurModele* ed = ouvert(*p.poste->e);
    ASSERT_NE(ed, nullptr);
    nommer(*ed, QStringLiteral("Refuse"));
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Enregistrer")));
    const QString phrase = ed->bandeau->texte();
    EXPECT_FALSE(phrase.isEmpty());
    EXPECT_FALSE(phrase.startsWith(QStringLiteral("Modèle enregistré")));
    EXPECT_EQ(ed->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_TRUE(ed->identifiant.isEmpty());
    EXPECT_TRUE(ed->choix_type->isEnabled());
    // The server's own sentence.
    const auto jeton = instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                        Json{{"username", "essai-lecteur-modeles"}, {"password", "m0t-de-passe"}});
    const auto refus = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/modeles-documents/"),
                                        Json{{"nom", "Refusé"}, {"type_document", "carte"}},
                                        QString::fromStdString(jeton.json.value("access", "")));
    EXPECT_GE(refus.statut, 400);
    EXPECT_TRUE(phrase.contains(QString::fromStdString(refus.json.value("detail", std::string("?")))))
        << phrase.toStdString() << " / " << refus.corps.toStdString();
    ed->reject();
}

TEST(Instance, hors_ligne_en_file_puis_envoye_une_fois) {
    InstanceDemo& instance = demo();
    Poste p;
    const QString fichier = png(p.banc.dossier.chemin());
    modale::GuichetTemporaire guichet(modale::Guichet{
        .fichier_a_ouvrir = [&](QWidget*, const QString&, const QString&, const QString&) { return fichier; }});
    ressource::EcranRessource* e = p.ecran(true);
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->bouton_nouveau, Qt::LeftButton);
    editeur_modele::EditeurModele* ed = ouvert(*p.poste->e);
    ASSERT_NE(ed, nullptr);
    nommer(*ed, QStringLiteral("Carte hors ligne"));
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Enregistrer")));
    EXPECT_EQ(ed->bandeau->texte(), QStringLiteral("Modèle enregistré : vous pouvez maintenant y ajouter des images."));
    const QString id = ed->identifiant;
    EXPECT_TRUE(p.file.operation(id));
    EXPECT_EQ(valeurs::champ(p.banc.miroir->lire(QStringLiteral("modeles-documents"), id).value_or(Json()), "_local"),
              Json(true));
    bloc_image(*ed);
    ASSERT_TRUE(cliquer(ed, QStringLiteral("Ajouter une image (PNG, JPEG)…")));
    ASSERT_EQ(ed->images_du_modele.size(), 1u);
    const QString image = ed->images_du_modele[0].first;
    EXPECT_TRUE(p.file.operation(image));
    EXPECT_TRUE(p.banc.miroir->lire(QStringLiteral("images-modeles"), image).has_value());
    ed->reject();

    // The network back: each write sent once.
    const synchro::Rapport r = synchro::rejouer(p.client, p.file, p.banc.miroir.get());
    EXPECT_EQ(r.envoyees, 2);
    EXPECT_EQ(p.file.nombre(), 0);
    const auto liste = instance.appeler(
        QStringLiteral("GET"), QStringLiteral("/ressources/images-modeles/?modele=") + id, nullptr, instance.jeton());
    ASSERT_EQ(liste.statut, 200);
    const Json& resultats = liste.json.contains("results") ? liste.json["results"] : liste.json;
    int vues = 0;
    for (const Json& i : resultats) vues += valeurs::texte_de(i, "modele") == id;
    EXPECT_EQ(vues, 1);
    EXPECT_EQ(instance
                  .appeler(QStringLiteral("GET"),
                           QStringLiteral("/ressources/modeles-documents/") + id + QStringLiteral("/"), nullptr,
                           instance.jeton())
                  .statut,
              200);
}

// The demo school's report card opened from the list, one block chosen: its picture goes to
// MIREVO_CAPTURE_EDITEUR when it is set (doc/editeur-modele-bulletin.png), else to a temporary folder.
TEST(Instance, image_du_bulletin_de_l_ecole_de_demo) {
    Poste p;
    ressource::EcranRessource* e = p.ecran();
    ASSERT_NE(e, nullptr);
    int rang = -1;
    for (size_t r = 0; r < e->lignes.size(); ++r)
        if (valeurs::texte_de(e->lignes[r], "type_document") == QLatin1String("bulletin")) rang = static_cast<int>(r);
    ASSERT_GE(rang, 0);
    QTest::mouseClick(e->tableau->viewport(), Qt::LeftButton, {},
                      e->tableau->visualRect(e->tableau->model()->index(rang, 0)).center());
    QTest::mouseClick(e->bouton_modifier, Qt::LeftButton);
    editeur_modele::EditeurModele* ed = ouvert(*p.poste->e);
    ASSERT_NE(ed, nullptr);
    ed->resize(1366, 768);
    ASSERT_GT(ed->liste->count(), 3);
    QTest::mouseClick(ed->liste->viewport(), Qt::LeftButton, {},
                      ed->liste->visualItemRect(ed->liste->item(3)).center());
    ASSERT_EQ(essai::acces(ed)._choisi(), std::optional<int>(3));
    ASSERT_TRUE(soutien::attendre(
        [&] {
            auto* x = ed->reglages->findChild<QWidget*>(QStringLiteral("reglage_x"));
            return x && x->isVisible();
        },
        5000));
    QTest::qWait(200);
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_EDITEUR");
    const QImage image = demande.isEmpty() ? ed->grab().toImage() : soutien::image_au_theme_du_poste(*ed);
    ASSERT_FALSE(image.isNull());
    const QString fichier =
        demande.isEmpty() ? QDir(p.banc.dossier.chemin()).filePath(QStringLiteral("editeur.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
    ed->reject();
}
