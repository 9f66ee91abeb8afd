// CTest label: pages_speciales
// Row and group documents from the report-card list of the account's workspace against
// mirevo-instance: the PDF shown online and kept per account under its own request path, two
// terms of one pupil apart, shown again offline from that copy; never seen and offline, the
// sentence and the offline link; a refusal telling the link is up; the group document of a class
// and period; the template images the instance takes with their file and serves back.
#include "soutien/poste_demo.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "socle/valeurs.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "soutien/instance_demo.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/kit/document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using essai_ressource::demo;
using soutien::InstanceDemo;

namespace {

// The account's workstation with the report cards and what they hang on in its mirror.
struct Poste : essai_ressource::PosteDemo {
    Poste()
        : PosteDemo({QStringLiteral("ecoles"), QStringLiteral("annees-scolaires"), QStringLiteral("periodes"),
                     QStringLiteral("classes"), QStringLiteral("eleves"), QStringLiteral("bulletins")}) {}
};

// The row of that identifier clicked, as a person chooses it.
void choisir(ressource::EcranRessource& e, const QString& id) {
    int colonne = 0;
    while (colonne < e.tableau->columnCount() - 1 && e.tableau->isColumnHidden(colonne)) ++colonne;
    for (size_t r = 0; r < e.lignes.size(); ++r)
        if (valeurs::texte_de(e.lignes[r], "id") == id) {
            soutien::cliquer_la_cellule(e.tableau, e.tableau->model()->index(static_cast<int>(r), colonne));
            return;
        }
    ADD_FAILURE() << "no row " << id.toStdString();
}

// The viewer the last gesture opened in the workspace, none when it opened nothing.
document::ApercuPdf* dernier_apercu(Poste& poste) {
    document::ApercuPdf* a = nullptr;
    if (!poste.bureau) return nullptr;
    for (auto* p : poste.bureau->e->findChildren<document::ApercuPdf*>())
        if (!p->est_finie()) a = p;
    return a;
}

struct Reseau {
    std::vector<std::pair<bool, QString>> recus;
    explicit Reseau(ecran::EcranMetier* e) {
        QObject::connect(e, &ecran::EcranMetier::reseau, e,
                         [this](bool en_ligne, const QString& detail) { recus.emplace_back(en_ligne, detail); });
    }
};

}  // namespace

TEST(Instance, bulletin_en_pdf_en_ligne_puis_hors_ligne_par_sa_propre_copie) {
    Poste p;
    // The report cards opened from the workspace's menu, as a person opens them.
    ressource::EcranRessource* e = p.ouvrir(QStringLiteral("bulletins"));
    ASSERT_NE(e, nullptr);
    // One pupil's report cards of two terms, and a pupil never opened.
    std::map<QString, std::vector<Json>> par_eleve;
    for (const Json& b : p.banc.miroir->lister(QStringLiteral("bulletins")))
        par_eleve[valeurs::texte_de(b, "eleve")].push_back(b);
    QString t1, t2, autre;
    for (const auto& [eleve, cartes] : par_eleve) {
        if (cartes.size() >= 2 && t1.isEmpty()) {
            t1 = valeurs::texte_de(cartes[0], "id");
            t2 = valeurs::texte_de(cartes[1], "id");
        } else if (autre.isEmpty()) {
            autre = valeurs::texte_de(cartes[0], "id");
        }
    }
    ASSERT_FALSE(t1.isEmpty());
    ASSERT_FALSE(autre.isEmpty());
    Reseau reseau(e);

    std::map<QString, QString> fichiers;
    for (const QString& id : {t1, t2}) {
        choisir(*e, id);
        ASSERT_EQ(e->courant, id);
        soutien::cliquer(e->bouton_pdf);
        document::ApercuPdf* a = dernier_apercu(p);
        ASSERT_NE(a, nullptr) << e->bandeau->texte().toStdString();
        EXPECT_EQ(a->pages(), 1);
        const Json ligne = p.banc.miroir->lire(QStringLiteral("bulletins"), id).value_or(Json());
        EXPECT_EQ(a->titre->text(), QStringLiteral("Bulletins · ") + valeurs::texte_de(ligne, "eleve_nom"));
        EXPECT_TRUE(
            a->fichier.startsWith(document::dossier_des_documents(p.banc.miroir->dossier(), p.banc.miroir->compte())));
        struct stat f {
        }, d{};
        ASSERT_EQ(::stat(QFile::encodeName(a->fichier).constData(), &f), 0);
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(a->fichier).path()).constData(), &d), 0);
        EXPECT_EQ(f.st_mode & 0777, 0600u);
        EXPECT_EQ(d.st_mode & 0777, 0700u);
        fichiers[id] = a->fichier;
        QTest::keyClick(a, Qt::Key_Escape);
    }
    // The same title, two copies.
    EXPECT_NE(fichiers[t1], fichiers[t2]);
    QFile f1(fichiers[t1]), f2(fichiers[t2]);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly) && f2.open(QIODevice::ReadOnly));
    EXPECT_NE(f1.readAll(), f2.readAll());
    EXPECT_TRUE(reseau.recus.empty());

    // Offline: each reopens from its own copy, and nothing is said.
    // The network lost: the screen's link to the server cut, which no person does from the screen.
    e->client = &p.hors;
    for (const QString& id : {t2, t1}) {
        choisir(*e, id);
        soutien::cliquer(e->bouton_pdf);
        document::ApercuPdf* a = dernier_apercu(p);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->fichier, fichiers[id]);
        EXPECT_EQ(a->pages(), 1);
        QTest::keyClick(a, Qt::Key_Escape);
    }
    EXPECT_TRUE(e->bandeau->texte().isEmpty());
    // Never seen, offline: the sentence, tone "alerte", the link said down.
    choisir(*e, autre);
    soutien::cliquer(e->bouton_pdf);
    EXPECT_EQ(dernier_apercu(p), nullptr);
    EXPECT_EQ(e->bandeau->texte(), document::HORS_LIGNE);
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("alerte"));
    ASSERT_EQ(reseau.recus.size(), 1u);
    EXPECT_EQ(reseau.recus.back(), std::make_pair(false, QString()));

    // A refusal: said with the instance's sentence, the link said up.
    // The network back.
    e->client = &p.client;
    p.banc.poser(QStringLiteral("bulletins"), {Json{{"id", "inconnu"}, {"eleve_nom", "Personne"}}});
    // Read again by « Actualiser » of its right-click menu.
    ASSERT_TRUE(soutien::actualiser_par_le_menu(*e));
    choisir(*e, QStringLiteral("inconnu"));
    soutien::cliquer(e->bouton_pdf);
    EXPECT_EQ(e->bandeau->texte(),
              QStringLiteral("L'établissement a répondu : Aucun document pour « inconnu » dans « bulletins »."));
    EXPECT_EQ(e->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(reseau.recus.back(), std::make_pair(true, QString()));

    // The group document: the class and the period, named by their labels.
    choisir(*e, t1);
    soutien::cliquer(e->bouton_pdf_groupe);
    document::ApercuPdf* groupe = dernier_apercu(p);
    ASSERT_NE(groupe, nullptr) << e->bandeau->texte().toStdString();
    const Json ligne = p.banc.miroir->lire(QStringLiteral("bulletins"), t1).value_or(Json());
    EXPECT_EQ(groupe->titre->text(), QStringLiteral("Bulletins de la classe · ") +
                                         valeurs::texte_de(ligne, "classe_nom") + QStringLiteral(" · ") +
                                         valeurs::texte_de(ligne, "periode_nom"));
    // One page per report card of the class and period.
    EXPECT_EQ(groupe->pages(), p.banc.miroir->compter(QStringLiteral("bulletins"), QString(),
                                                      Json{{"classe", miroir::meme_texte(ligne["classe"])},
                                                           {"periode", miroir::meme_texte(ligne["periode"])}}));
    EXPECT_NE(groupe->fichier, fichiers[t1]);
    QTest::keyClick(groupe, Qt::Key_Escape);
}

TEST(Instance, documents_refuses_sans_droit_de_lecture_et_images_de_modele) {
    InstanceDemo& instance = demo();
    Poste p;
    const std::vector<Json> bulletins = p.banc.miroir->lister(QStringLiteral("bulletins"));
    ASSERT_FALSE(bulletins.empty());
    const QString chemin =
        QStringLiteral("/ressources/bulletins/") + valeurs::texte_de(bulletins[0], "id") + QStringLiteral("/pdf/");
    const auto pdf = instance.appeler(QStringLiteral("GET"), chemin, nullptr, instance.jeton());
    EXPECT_EQ(pdf.statut, 200);
    EXPECT_TRUE(pdf.corps.startsWith("%PDF-1.4"));
    instance.creer_compte(
        Json{{"identifiant", "essai-caisse"}, {"mot_de_passe", "m0t-de-passe"}, {"droits", {"compta_saisie"}}});
    const auto jeton = instance.appeler(QStringLiteral("POST"), QStringLiteral("/auth/token/"),
                                        Json{{"username", "essai-caisse"}, {"password", "m0t-de-passe"}});
    const QString caisse = QString::fromStdString(jeton.json.value("access", ""));
    EXPECT_EQ(instance.appeler(QStringLiteral("GET"), chemin, nullptr, caisse).statut, 403);
    EXPECT_EQ(
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/bulletins/pdf/"), nullptr, instance.jeton())
            .statut,
        400);

    // A template image sent with its file is served back at its address.
    const auto modele = instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/ressources/modeles-documents/"),
        Json{{"ecole", p.compte.ecoles.value(0).id.toStdString()}, {"type_document", "carte"}, {"nom", "Carte 2026"}},
        instance.jeton());
    ASSERT_EQ(modele.statut, 201) << modele.corps.toStdString();
    QImage i(4, 4, QImage::Format_RGB32);
    i.fill(Qt::darkGreen);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    i.save(&tampon, "PNG");
    const auto image = instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/ressources/images-modeles/"),
        Json{{"modele", modele.json["id"]}, {"nom", "plan.v2"}, {"fichier_base64", octets.toBase64().toStdString()}},
        instance.jeton());
    ASSERT_EQ(image.statut, 201) << image.corps.toStdString();
    const QString adresse = QString::fromStdString(image.json.value("fichier", ""));
    ASSERT_TRUE(adresse.startsWith(QStringLiteral("/api/v1/ressources/images-modeles/")));
    const auto servie = instance.appeler(QStringLiteral("GET"), adresse.mid(7), nullptr, instance.jeton());
    EXPECT_EQ(servie.statut, 200);
    EXPECT_EQ(servie.corps, octets);
}
