// CTest label: editeur_modele
// Opening the template editor: a new template, a stored row of the demo instance, an unknown type;
// the scene's geometry and the snap; the verdict line and "Enregistrer".
#include "editeur.h"

#include "soutien/instance_demo.h"
#include "soutien/lectures_demo.h"

#include <QCheckBox>
#include <QLabel>

using namespace essai_editeur;

namespace {

const Paires DEUX_ECOLES = {{QStringLiteral("e1"), QStringLiteral("Collège Ouest")},
                            {QStringLiteral("e2"), QStringLiteral("Lycée Est")}};

}  // namespace

TEST(Ouverture, sans_ligne_le_certificat_livre) {
    Banc b(nullptr, DEUX_ECOLES, QStringLiteral("e2"));
    EXPECT_EQ(b.e->titre->text(), QStringLiteral("Nouveau modèle de document"));
    EXPECT_EQ(b.e->type_document, QStringLiteral("certificat_scolarite"));
    EXPECT_EQ(b.e->choix_type->currentText(), QStringLiteral("Certificat de scolarité"));
    EXPECT_EQ(b.e->nom->text(), QStringLiteral("Certificat de scolarité"));
    EXPECT_EQ(b.e->modele, mise_en_page::normaliser(mise_en_page::defaut(QStringLiteral("certificat_scolarite"))));
    EXPECT_EQ(b.e->liste->count(), b.nombre_de_blocs());
    EXPECT_EQ(b.e->liste->currentRow(), -1);
    EXPECT_EQ(b.e->actif->text(), QStringLiteral("Actif : sert à chaque impression"));
    EXPECT_TRUE(b.e->actif->isChecked());
    EXPECT_TRUE(b.e->choix_type->isEnabled());
    EXPECT_TRUE(b.e->choix_ecole->isEnabled());
    EXPECT_TRUE(b.e->choix_ecole->isVisible());
    EXPECT_EQ(b.e->choix_ecole->currentData().toString(), QStringLiteral("e2"));
    EXPECT_EQ(b.e->choix_format->currentData().toString(), QStringLiteral("a4_portrait"));
    // The delivered template passes: nothing to say, saving allowed.
    EXPECT_EQ(b.e->verdict->text(), QString());
    EXPECT_TRUE(b.e->bouton_enregistrer->isEnabled());
    EXPECT_FALSE(b.e->bouton_notes->isEnabled());
    // A4 portrait: the page and 20 units around it; the page drawn at twice the scene's resolution.
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 670, 931));
    EXPECT_EQ(b.e->fond->pixmap().size(), QSize(1260, 1782));
    EXPECT_EQ(b.e->fond->boundingRect().size(), QSizeF(630, 891));
}

TEST(Ouverture, les_choix_initiaux_n_appellent_rien) {
    // A report card of the person's own, on a format that is not its type's: had the initial
    // choice of type or format run its handler, the delivered report card would have replaced it.
    const Json ligne{{"nom", "Bulletin maison"},
                     {"type_document", "bulletin"},
                     {"mise_en_page", gabarit("a5_paysage", Json::array({cadre(10, 10, 30, 20)}))}};
    Banc b(ligne, {{QStringLiteral("e1"), QStringLiteral("Seule")}}, QStringLiteral("inconnue"));
    EXPECT_EQ(b.nombre_de_blocs(), 1);
    EXPECT_EQ(b.e->choix_format->currentData().toString(), QStringLiteral("a5_paysage"));
    EXPECT_EQ(b.e->nom->text(), QStringLiteral("Bulletin maison"));
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 670, 484));
    EXPECT_TRUE(b.e->bouton_notes->isEnabled());
    // One school: it is chosen, even under an identifier it does not have, and the chooser hides.
    EXPECT_EQ(b.e->choix_ecole->currentData().toString(), QStringLiteral("e1"));
    EXPECT_FALSE(b.e->choix_ecole->isVisible());
    EXPECT_TRUE(b.e->actif->isChecked());
}

TEST(Ouverture, une_ligne_de_l_instance) {
    soutien::InstanceDemo instance;
    api::client::ClientApi client = soutien::connecte(instance, instance.identifiant(), instance.mot_de_passe());
    Paires ecoles;
    for (const Json& e : soutien::toutes(client, QStringLiteral("ecoles")))
        ecoles.emplace_back(soutien::id(valeurs::champ(e, "id")), valeurs::texte_de(e, "nom"));
    ASSERT_GE(ecoles.size(), 2u);
    // The stored card (the only row carrying its own layout) and a row without one.
    Json carte, sans_mise_en_page;
    for (const Json& m : soutien::toutes(client, QStringLiteral("modeles-documents"))) {
        if (!valeurs::vide(valeurs::champ(m, "mise_en_page")))
            carte = m;
        else if (valeurs::texte_de(m, "type_document") == QLatin1String("attestation_reussite"))
            sans_mise_en_page = m;
    }
    ASSERT_TRUE(carte.is_object());
    ASSERT_TRUE(sans_mise_en_page.is_object());

    Banc b(carte, ecoles);
    EXPECT_EQ(b.e->titre->text(), QStringLiteral("Modèle : ") + valeurs::texte_de(carte, "nom"));
    EXPECT_EQ(b.e->identifiant, soutien::id(valeurs::champ(carte, "id")));
    EXPECT_EQ(b.e->choix_type->currentText(), QStringLiteral("Carte scolaire"));
    EXPECT_FALSE(b.e->choix_type->isEnabled());
    EXPECT_FALSE(b.e->choix_ecole->isEnabled());
    EXPECT_EQ(b.e->choix_ecole->currentData().toString(), soutien::id(valeurs::champ(carte, "ecole")));
    EXPECT_EQ(b.e->actif->isChecked(), valeurs::champ(carte, "est_actif") == Json(true));
    EXPECT_EQ(b.e->modele, mise_en_page::normaliser(valeurs::champ(carte, "mise_en_page")));
    EXPECT_EQ(b.e->scene->sceneRect(), QRectF(-20, -20, 296.8, 202));

    // Without its own layout, a stored row opens on the delivered template of its type; without
    // `est_actif`, an existing template is not active.
    Json sans_actif = sans_mise_en_page;
    sans_actif.erase("est_actif");
    Banc c(sans_actif, ecoles);
    EXPECT_EQ(c.e->modele, mise_en_page::normaliser(mise_en_page::defaut(QStringLiteral("attestation_reussite"))));
    EXPECT_FALSE(c.e->actif->isChecked());
    EXPECT_EQ(c.e->nom->text(), valeurs::texte_de(sans_mise_en_page, "nom"));
}

TEST(Ouverture, type_inconnu) {
    const Json ligne{{"id", "m-9"},
                     {"nom", "Ancien"},
                     {"type_document", "diplome"},
                     {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(10, 10, 30, 20)}))}};
    Banc b(ligne);
    EXPECT_EQ(b.e->choix_type->currentIndex(), -1);
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());
    EXPECT_TRUE(b.e->verdict->text().contains(QStringLiteral("Type de document inconnu : « diplome ».")))
        << b.e->verdict->text().toStdString();
    // Without a layout of its own, an unknown type has no delivered one: the page does not open.
    EXPECT_THROW(EditeurModele(Json{{"type_document", "diplome"}}, {}, {}, {}, {}, nullptr), std::exception);
}

TEST(Ouverture, caler_au_demi_millimetre) {
    const std::pair<double, double> cas[] = {{0.25, 0.0},   {0.75, 1.0},   {1.25, 1.0}, {1.75, 2.0},
                                             {12.74, 12.5}, {12.76, 13.0}, {0.3, 0.5},  {100.0 / 3, 33.5},
                                             {-0.25, 0.0},  {43.3, 43.5},  {185, 185}};
    for (const auto& [valeur, attendu] : cas) EXPECT_EQ(editeur_modele::_caler(valeur), attendu) << valeur;
}

TEST(Verdict, ecole_nom_puis_regle) {
    // A school without identifier is no school; two blocks off the page give the rule's messages.
    const Paires ecoles = {{QString(), QStringLiteral("Sans identifiant")},
                           {QStringLiteral("e2"), QStringLiteral("B")}};
    const Json ligne{
        {"nom", "Certificat"},
        {"type_document", "certificat_scolarite"},
        {"mise_en_page", gabarit("a4_portrait", Json::array({cadre(-5, 10, 30, 20), cadre(10, 290, 30, 20)}))}};
    Banc b(ligne, ecoles, QStringLiteral("absente"));
    const QStringList regle = mise_en_page::valider(b.e->modele, QStringLiteral("certificat_scolarite"));
    ASSERT_EQ(regle.size(), 2);
    EXPECT_EQ(b.e->erreurs(), QStringList({QStringLiteral("Choisissez l'école.")}) + regle);
    EXPECT_EQ(b.e->verdict->text(), QStringLiteral("Choisissez l'école. · ") + regle.join(QStringLiteral(" · ")));

    // A name of spaces: four messages, the first three shown and " …".
    b.nommer(QStringLiteral("   "));
    EXPECT_EQ(b.e->erreurs(),
              QStringList({QStringLiteral("Choisissez l'école."), QStringLiteral("Donnez un nom au modèle.")}) + regle);
    EXPECT_EQ(b.e->verdict->text(),
              QStringLiteral("Choisissez l'école. · Donnez un nom au modèle. · ") + regle[0] + QStringLiteral(" …"));
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());

    // The school is read when judging, not judged when taken: the next change says it is there.
    b.prendre(b.e->choix_ecole, 1);
    b.nommer(QStringLiteral("Certificat 2027"));
    EXPECT_EQ(b.e->verdict->text(), regle.join(QStringLiteral(" · ")));

    // Both blocks removed: nothing left to say, saving allowed.
    for (int k = 0; k < 2; ++k) {
        QTest::mouseClick(b.e->liste->viewport(), Qt::LeftButton, {},
                          b.e->liste->visualItemRect(b.e->liste->item(0)).center());
        b.cliquer(QStringLiteral("Retirer"));
    }
    EXPECT_EQ(b.nombre_de_blocs(), 0);
    EXPECT_EQ(b.e->verdict->text(), QString());
    EXPECT_TRUE(b.e->bouton_enregistrer->isEnabled());
}
