// CTest label: editeur_modele
// Saving and previewing: what forbids a save, the body of a first save and of the next ones, a
// body kept whole after later edits, a refusal given back by the receiver (the confirmation gives
// way, a refused creation stays a creation), and the preview shown in the PDF viewer.
#include "ui/editeur/editeur.h"

#include "ui/kit/document.h"
#include "ui/kit/widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QUuid>

#include <vector>

using namespace essai_editeur;

namespace {

struct Envoi {
    Json corps;
    QString existant;
};

std::vector<std::string> cles(const Json& o) {
    std::vector<std::string> c;
    for (const auto& [k, v] : o.items()) c.push_back(k);
    return c;
}

const Paires DEUX_ECOLES{{QStringLiteral("E1"), QStringLiteral("Acacias")},
                         {QStringLiteral("E2"), QStringLiteral("Zèbre")}};

}  // namespace

TEST(Enregistrement, refuse_sans_ecole_ni_nom_et_n_emet_rien) {
    Banc b(nullptr, DEUX_ECOLES);
    std::vector<Envoi> envois;
    QObject::connect(b.e.get(), &EditeurModele::enregistre, [&](const Json& c, const QString& id) {
        envois.push_back({c, id});
    });
    ASSERT_EQ(b.e->choix_ecole->currentIndex(), -1);
    b.nommer(QStringLiteral("   "));
    EXPECT_EQ(b.e->verdict->text(), QStringLiteral("Choisissez l'école. · Donnez un nom au modèle."));
    EXPECT_FALSE(b.e->bouton_enregistrer->isEnabled());
    b.cliquer(QStringLiteral("Enregistrer"));
    // The save checks again by itself, whoever calls it: no gesture reaches it past the greyed
    // button, so it is called as the button calls it.
    b.e->enregistrer();
    EXPECT_EQ(b.e->bandeau->texte(), QStringLiteral("Choisissez l'école. Donnez un nom au modèle."));
    EXPECT_TRUE(envois.empty());
    EXPECT_TRUE(b.e->identifiant.isEmpty());
}

TEST(Enregistrement, premier_puis_second_envoi) {
    Banc b(nullptr, DEUX_ECOLES, QStringLiteral("E2"));
    std::vector<Envoi> envois;
    QObject::connect(b.e.get(), &EditeurModele::enregistre, [&](const Json& c, const QString& id) {
        envois.push_back({c, id});
    });
    b.nommer(QStringLiteral("  Certificat 2026  "));
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(cles(envois[0].corps), (std::vector<std::string>{"nom", "mise_en_page", "est_actif", "type_libelle",
                                                               "type_document", "ecole", "ecole_nom", "id"}));
    EXPECT_TRUE(envois[0].existant.isEmpty());
    const Json& premier = envois[0].corps;
    EXPECT_EQ(premier["nom"], Json("Certificat 2026"));
    EXPECT_EQ(premier["type_document"], Json("certificat_scolarite"));
    EXPECT_EQ(premier["type_libelle"], Json("Certificat de scolarité"));
    EXPECT_EQ(premier["ecole"], Json("E2"));
    EXPECT_EQ(premier["ecole_nom"], Json("Zèbre"));
    EXPECT_EQ(premier["est_actif"], Json(true));
    const QString id = QString::fromStdString(premier["id"].get<std::string>());
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(b.e->identifiant, id);
    EXPECT_FALSE(b.e->choix_type->isEnabled());
    EXPECT_FALSE(b.e->choix_ecole->isEnabled());
    EXPECT_EQ(b.e->bandeau->texte(),
              QStringLiteral("Modèle enregistré : vous pouvez maintenant y ajouter des images."));

    // A later edit does not reach the body handed over.
    const Json page_envoyee = premier["mise_en_page"];
    b.cliquer(QStringLiteral("Cadre"));
    EXPECT_EQ(envois[0].corps["mise_en_page"], page_envoyee);
    QTest::mouseClick(b.e->actif, Qt::LeftButton, {}, QPoint(4, b.e->actif->height() / 2));
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_EQ(cles(envois[1].corps), (std::vector<std::string>{"nom", "mise_en_page", "est_actif", "type_libelle"}));
    EXPECT_EQ(envois[1].existant, id);
    EXPECT_EQ(envois[1].corps["est_actif"], Json(false));
    EXPECT_EQ(envois[1].corps["mise_en_page"]["blocs"].size(), page_envoyee["blocs"].size() + 1);
    EXPECT_EQ(b.e->bandeau->texte(), QStringLiteral("Modèle enregistré."));
}

TEST(Enregistrement, refus_du_destinataire_rendu_a_l_editeur) {
    Banc b(nullptr, DEUX_ECOLES, QStringLiteral("E1"));
    std::vector<Envoi> envois;
    QString refus = QStringLiteral("Nom déjà pris.");
    // The receiver refuses while the signal is delivered, as the resource screen does.
    QObject::connect(b.e.get(), &EditeurModele::enregistre, [&](const Json& c, const QString& id) {
        envois.push_back({c, id});
        if (!refus.isEmpty()) b.e->refuser_l_enregistrement(refus);
    });
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(b.e->bandeau->texte(), QStringLiteral("Nom déjà pris."));
    EXPECT_EQ(b.e->bandeau->ton, QStringLiteral("erreur"));
    // Nothing was created: the identifier is given back, type and school may be chosen again.
    EXPECT_TRUE(b.e->identifiant.isEmpty());
    EXPECT_TRUE(b.e->choix_type->isEnabled());
    EXPECT_TRUE(b.e->choix_ecole->isEnabled());
    // The next save is a creation again, under a new identifier.
    refus.clear();
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_TRUE(envois[1].existant.isEmpty());
    EXPECT_TRUE(envois[1].corps.contains("type_document"));
    EXPECT_NE(envois[1].corps["id"], envois[0].corps["id"]);
    EXPECT_EQ(b.e->bandeau->texte(),
              QStringLiteral("Modèle enregistré : vous pouvez maintenant y ajouter des images."));
    // A refused change keeps the identifier and says the refusal only.
    refus = QStringLiteral("Modèle verrouillé.");
    b.cliquer(QStringLiteral("Enregistrer"));
    ASSERT_EQ(envois.size(), 3u);
    EXPECT_EQ(envois[2].existant, b.e->identifiant);
    EXPECT_FALSE(b.e->identifiant.isEmpty());
    EXPECT_EQ(b.e->bandeau->texte(), QStringLiteral("Modèle verrouillé."));
}

TEST(Apercu, rendu_sans_nom_et_deux_erreurs_au_plus) {
    Banc b(Json{{"type_document", "carte"}, {"mise_en_page", mise_en_page::defaut(QStringLiteral("carte"))}});
    b.nommer(QString());
    b.cliquer(QStringLiteral("Aperçu PDF"));
    auto* vue = b.e->findChild<document::ApercuPdf*>();
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(vue->titre->text(), QStringLiteral("Aperçu — "));
    EXPECT_EQ(vue->pages(), 1);
    QTest::keyClick(vue, Qt::Key_Escape);
    EXPECT_TRUE(vue->est_finie());
    delete vue;

    // Three faults: the first two, joined by one blank; nothing shown.
    Json trois =
        gabarit("a4_portrait", Json::array({cadre(300, 10, 10, 10), cadre(10, 400, 10, 10), cadre(-5, 10, 10, 10)}));
    Banc c(Json{{"nom", "Faux"}, {"type_document", "certificat_scolarite"}, {"mise_en_page", trois}});
    const QStringList fautes = mise_en_page::valider(c.e->modele, QStringLiteral("certificat_scolarite"));
    ASSERT_GE(fautes.size(), 3);
    c.cliquer(QStringLiteral("Aperçu PDF"));
    EXPECT_EQ(c.e->findChild<document::ApercuPdf*>(), nullptr);
    EXPECT_EQ(c.e->bandeau->texte(), fautes[0] + QLatin1Char(' ') + fautes[1]);
}
