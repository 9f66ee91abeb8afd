// CTest label: fiche_eleve
// The pupil record window against `mirevo-instance`, opened as a person opens it: the pupils list
// of a workspace reached by the rail, the pupil's row double-clicked; F5 reads it again and the
// documents are taken in the « Délivrer… » menu by the arrows. Where the record came from and
// what the banner says of it, the head, the actions the rights and the record allow, and issuing
// a numbered certificate.
#include "ui/fiche/fiche_eleve_banc.h"

#include "soutien/espace_ouvert.h"
#include "stockage/cache.h"
#include "ui/kit/vignettes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using essai_fiche::actions_visibles;
using essai_fiche::Banc;
using essai_fiche::entree_du_menu;

namespace {

constexpr qint64 UN_JOUR_ET_DEMI_MS = 36LL * 3600 * 1000;
const QString CERTIFICAT = QStringLiteral("Certificat de scolarité");

QString banniere(const fiche::FicheEleve& f) { return f.bandeau->isHidden() ? QString() : f.bandeau->texte(); }

// The last `reseau` of a spy as (online, label).
std::pair<bool, QString> dernier(const QSignalSpy& spy) {
    const QList<QVariant> s = spy.last();
    return {s.at(0).toBool(), s.at(1).toString()};
}

// The record of `eleve` opened from the pupils list `liste` by a double click on its row.
fiche::FicheEleve* ouvrir(espace::Espace& e, ressource::EcranRessource& liste, const Json& eleve) {
    return qobject_cast<fiche::FicheEleve*>(soutien::ouvrir_la_ligne(e, liste, soutien::id(eleve["id"])));
}

// Escape on the record shown: it closes and the list comes back.
void fermer(espace::Espace& e, fiche::FicheEleve* f) {
    QTest::keyClick(f, Qt::Key_Escape);
    QApplication::processEvents();
    soutien::attendre([&] { return qobject_cast<ressource::EcranRessource*>(e.ecran_courant()) != nullptr; }, 5000);
}

TEST(FicheEleveChargement, LeServeurPuisLaCopieGardeePuisLeMiroirEtLeRetourDuServeur) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    ASSERT_FALSE(awa.empty());
    Json autre;
    for (const Json& e : soutien::toutes(banc.client, QStringLiteral("eleves")))
        if (e["id"] != awa["id"] && !valeurs::texte_de(e, "classe_nom").isEmpty()) {
            autre = e;
            break;
        }
    ASSERT_TRUE(autre.is_object());
    banc.refleter(autre);
    banc.refleter(awa);
    // The copy kept by a first load is dated a day and a half ago.
    soutien::HorlogeFactice hier(QDateTime::currentMSecsSinceEpoch() - UN_JOUR_ET_DEMI_MS);
    cache::Cache cache(banc.dossier.chemin(), banc.compte(), hier);
    soutien::EspaceOuvert poste(&banc.client, &cache, banc.miroir.get(), banc.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    // What the record says of the network, as the list passes it on to the workspace.
    QSignalSpy reseau(liste, &ecran::EcranMetier::reseau);

    fiche::FicheEleve* f = ouvrir(e, *liste, awa);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(dernier(reseau), (std::pair{true, QString()}));
    EXPECT_TRUE(banniere(*f).isEmpty());
    EXPECT_TRUE(f->provenance.en_ligne());
    EXPECT_TRUE(f->fiche.contains("echeancier"));

    ASSERT_GE(banc.instance.arreter(), -1);
    soutien::actualiser(e);
    ASSERT_EQ(reseau.count(), 2);
    EXPECT_EQ(dernier(reseau), (std::pair{false, QStringLiteral("dernière mise à jour hier")}));
    EXPECT_EQ(banniere(*f), QStringLiteral("Sans réseau : fiche du cache, dernière mise à jour hier."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("alerte"));
    EXPECT_FALSE(f->provenance.en_ligne());

    // Issuing from the kept copy needs the server: the sentence, and nothing kept for later.
    QSignalSpy documents(f, &fiche::FicheEleve::document);
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(f->bouton_documents, CERTIFICAT));
    EXPECT_EQ(banniere(*f), fiche::DELIVRER_SANS_RESEAU);
    EXPECT_EQ(documents.count(), 0);
    fermer(e, f);

    // Nothing kept of this pupil: the mirror's record, under the offline sentence.
    reseau.clear();
    fiche::FicheEleve* g = ouvrir(e, *liste, autre);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(reseau.count(), 1);
    EXPECT_EQ(dernier(reseau), (std::pair{false, QString()}));
    EXPECT_EQ(banniere(*g), fiche::DU_MIROIR);
    EXPECT_EQ(g->fiche["echeancier"], nullptr);
    EXPECT_FALSE(g->fiche["inscription"].is_null());
    EXPECT_TRUE(g->sous_nom->text().contains(valeurs::texte_de(autre, "classe_nom")));
    EXPECT_TRUE(g->bouton_tuteur->isHidden());
    EXPECT_TRUE(g->bouton_documents->isHidden());

    // The server back: its answer takes the offline sentence away.
    banc.instance.redemarrer();
    soutien::actualiser(e);
    ASSERT_EQ(reseau.count(), 2);
    EXPECT_EQ(dernier(reseau), (std::pair{true, QString()}));
    EXPECT_TRUE(banniere(*g).isEmpty());
    EXPECT_FALSE(g->fiche["echeancier"].is_null());
    fermer(e, g);

    // Nothing was issued while the line was down, nor when the record is read again online.
    const int avant = static_cast<int>(soutien::toutes(banc.client, QStringLiteral("documents-delivres")).size());
    fiche::FicheEleve* h = ouvrir(e, *liste, awa);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->provenance.en_ligne());
    EXPECT_EQ(static_cast<int>(soutien::toutes(banc.client, QStringLiteral("documents-delivres")).size()), avant);
}

TEST(FicheEleveChargement, UnRefusMontreSonTexteSurLaFicheDuMiroir) {
    Banc banc;
    cache::Cache cache(banc.dossier.chemin(), banc.compte());
    const Json awa = banc.eleve_inscrit();
    // A pupil the server does not know, of whom the mirror holds a row and a copy is kept: the
    // refusal wins over the copy.
    const Json inconnu =
        Json{{"id", "inconnu"}, {"nom_complet", "Élève du poste"}, {"classe_nom", "CM1 B"}, {"ecole", awa["ecole"]}};
    banc.miroir->poser(QStringLiteral("eleves"), std::vector<Json>{inconnu}, false);
    cache.poser(banc.client.racine(), QStringLiteral("/eleves/inconnu/"),
                Json{{"eleve", Json{{"nom_complet", "Copie gardée"}}}}, banc.client.ecole);
    {
        soutien::EspaceOuvert poste(&banc.client, &cache, banc.miroir.get(), banc.dossier.chemin());
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("eleves"));
        ASSERT_NE(liste, nullptr);
        QSignalSpy reseau(liste, &ecran::EcranMetier::reseau);
        fiche::FicheEleve* f = ouvrir(*poste.e, *liste, inconnu);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(banniere(*f), QStringLiteral("404: Aucun élève « inconnu » dans votre périmètre."));
        EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
        EXPECT_EQ(reseau.count(), 0);
        EXPECT_EQ(f->nom->text(), QStringLiteral("Élève du poste"));
        EXPECT_EQ(f->sous_nom->text(), QStringLiteral("CM1 B"));
    }

    // The school-life officer and the accountant read the pupils' list, and so the record, as the
    // server gives it, with what their rights allow of it.
    banc.refleter(awa);
    struct Cas {
        QString compte;
        QStringList actions;
    };
    for (const Cas& cas : {Cas{soutien::VIE_SCOLAIRE, {QStringLiteral("Bulletin")}},
                           Cas{soutien::COMPTABLE, {QStringLiteral("Encaisser")}}}) {
        SCOPED_TRACE(cas.compte.toStdString());
        api::client::ClientApi role = banc.role(cas.compte);
        soutien::EspaceOuvert poste(&role, nullptr, banc.miroir.get(), banc.dossier.chemin());
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("eleves"));
        ASSERT_NE(liste, nullptr);
        fiche::FicheEleve* r = ouvrir(*poste.e, *liste, awa);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(actions_visibles(*r), cas.actions);
        EXPECT_FALSE(banniere(*r).startsWith(QStringLiteral("403: "))) << banniere(*r).toStdString();
        EXPECT_TRUE(r->fiche["echeancier"].is_array()) << r->fiche.dump().substr(0, 300);
    }
}

TEST(FicheEleveTete, IdentifiantsLiensEtPhoto) {
    Banc banc;
    // A girl born on 16 September 2012, enrolled in a class of the open year.
    const Json classe = banc.classe_ouverte();
    ASSERT_FALSE(classe.empty());
    const Json cree = banc.creer_eleve(classe, "Mariam", "Sidibé", "F", "2012-09-16", true);
    banc.refleter(banc.ligne(soutien::id(cree["id"])));
    // A seeded photo already on disk shows during the drawing itself; another arrives later.
    const Json avec = banc.eleve_inscrit(true);
    ASSERT_FALSE(avec.empty());
    banc.refleter(avec);
    Json seconde;
    for (const Json& e : soutien::toutes(banc.client, QStringLiteral("eleves")))
        if (!valeurs::texte_de(e, "photo").isEmpty() && e["id"] != avec["id"]) {
            seconde = e;
            break;
        }
    ASSERT_TRUE(seconde.is_object());
    banc.refleter(seconde);
    const QString adresse = valeurs::texte_de(avec, "photo");
    vignettes::Vignettes disque(&banc.client, banc.dossier.chemin(), nullptr, banc.compte());
    QImage carre(40, 40, QImage::Format_RGB32);
    carre.fill(Qt::darkGreen);
    QDir().mkpath(QFileInfo(disque.chemin(adresse)).absolutePath());
    ASSERT_TRUE(carre.save(disque.chemin(adresse), "PNG"));

    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    {
        // Built, before its first read, the window is titled by its kind.
        const fiche::FicheEleve avant(Json{{"id", cree["id"]}}, &banc.client, nullptr, banc.miroir.get());
        EXPECT_EQ(avant.windowTitle(), QStringLiteral("Élève"));
    }
    fiche::FicheEleve* f = ouvrir(e, *liste, cree);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nom->text(), QStringLiteral("Mariam Sidibé"));
    EXPECT_EQ(f->sous_nom->text(), valeurs::texte_de(cree, "matricule") + QStringLiteral(" · ") +
                                       valeurs::texte_de(classe, "nom") + QStringLiteral(" · née le 16/09/2012"));
    EXPECT_FALSE(f->bouton_classe->isHidden());
    EXPECT_EQ(f->bouton_classe->text(),
              QStringLiteral("Classe ") + valeurs::texte_de(classe, "nom") + QStringLiteral(" \u203A"));
    EXPECT_EQ(f->photo->text(), QStringLiteral("MS"));
    QSignalSpy liens(f, &fiche::FicheEleve::encaisser);
    QTest::mouseClick(f->bouton_classe, Qt::LeftButton);
    ASSERT_EQ(liens.count(), 1);
    EXPECT_EQ(liens.last().at(0).toString(), QStringLiteral("classes"));
    EXPECT_EQ(liens.last().at(1).toMap().value(QStringLiteral("_voir")).toString(), soutien::id(classe["id"]));
    // The workspace follows the link to the classes.
    EXPECT_TRUE(soutien::attendre([&] { return e.code_courant() == QStringLiteral("r:classes"); }, 10000))
        << e.code_courant().toStdString();

    ASSERT_EQ(soutien::ouvrir_la_liste(e, QStringLiteral("eleves")), liste);
    fiche::FicheEleve* p = ouvrir(e, *liste, avec);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->photo->pixmap().isNull());
    EXPECT_EQ(p->photo->pixmap().width(), fiche::COTE_PHOTO);
    fermer(e, p);

    // The list may have fetched that pupil's photo for its rows: the record finds none on disk.
    const QString chemin_seconde = disque.chemin(valeurs::texte_de(seconde, "photo"));
    soutien::attendre([&] { return QFileInfo::exists(chemin_seconde); }, 3000);
    QFile::remove(chemin_seconde);
    // A slow line, so that the photo's download cannot end before the record is drawn.
    banc.instance.poser_pannes(800, 0.0, 0.0);
    fiche::FicheEleve* q = ouvrir(e, *liste, seconde);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->photo->pixmap().isNull());
    EXPECT_FALSE(q->photo->text().isEmpty());
    banc.instance.poser_pannes(0, 0.0, 0.0);
    EXPECT_TRUE(soutien::attendre([&] { return !q->photo->pixmap().isNull(); }, 20000));
    ASSERT_TRUE(q->vignettes);
    soutien::actualiser(e);
    EXPECT_EQ(q->findChildren<vignettes::Vignettes*>().size(), 1);
    fermer(e, q);

    // Offline, the guardian the pupil's row names has no record to lead to.
    Json hors = avec;
    hors["tuteur_nom"] = "Fanta Diarra";
    banc.miroir->poser(QStringLiteral("eleves"), std::vector<Json>{hors}, false);
    banc.instance.arreter();
    soutien::actualiser(e);
    fiche::FicheEleve* h = ouvrir(e, *liste, hors);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->bouton_tuteur->isHidden());
}

TEST(FicheEleveTete, LesCheminsDesDocumentsEncodentLIdentifiant) {
    Json ligne = Json{{"id", "a/b"}, {"nom_complet", "Awa Diarra"}};
    fiche::FicheEleve f(ligne, nullptr, nullptr, nullptr);
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy documents(&f, &fiche::FicheEleve::document);
    QTest::mouseClick(f.bouton_carte, Qt::LeftButton);
    QTest::mouseClick(f.bouton_bulletin, Qt::LeftButton);
    ASSERT_EQ(documents.count(), 2);
    EXPECT_EQ(documents.at(0).at(0).toString(), QStringLiteral("/ressources/eleves/a%2Fb/pdf/"));
    EXPECT_EQ(documents.at(0).at(1).toString(), QStringLiteral("Carte d'élève · Awa Diarra"));
    EXPECT_EQ(documents.at(1).at(0).toString(), QStringLiteral("/eleves/a%2Fb/bulletin/"));
    for (const char* id : {"?x", "#x", ".."}) {
        fiche::FicheEleve g(Json{{"id", id}}, nullptr, nullptr, nullptr);
        g.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy d(&g, &fiche::FicheEleve::document);
        QTest::mouseClick(g.bouton_carte, Qt::LeftButton);
        ASSERT_EQ(d.count(), 1);
        const QString chemin = d.last().at(0).toString();
        EXPECT_FALSE(chemin.contains(QLatin1Char('?')) || chemin.contains(QLatin1Char('#')) ||
                     chemin.contains(QStringLiteral("/../")))
            << chemin.toStdString();
    }
}

// An account of the instance with only these rights, signed in.
api::client::ClientApi compte_aux_droits(Banc& banc, const char* identifiant, const QStringList& droits) {
    Json liste = Json::array();
    for (const QString& d : droits) liste.push_back(d.toStdString());
    banc.instance.creer_compte(Json{{"identifiant", identifiant}, {"mot_de_passe", "m0t-de-passe"}, {"droits", liste}});
    return soutien::connecte(banc.instance, QString::fromLatin1(identifiant), QStringLiteral("m0t-de-passe"));
}

TEST(FicheEleveDroits, LesActionsSuiventLesDroitsEtLaFiche) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    const Json sans = banc.creer_eleve(banc.classe_ouverte(), "Ousmane", "Keïta", "M", "2013-02-03", false);
    banc.refleter(banc.ligne(soutien::id(sans["id"])));
    const QString M = QStringLiteral("Modifier"), E = QStringLiteral("Encaisser"), D = QStringLiteral("Délivrer…"),
                  B = QStringLiteral("Bulletin");
    // Each account whose rights open the pupils list: the record opened from it.
    struct Cas {
        const char* identifiant;  // null: the demo school's head, every right
        QStringList droits;
        QStringList actions;
    };
    const std::vector<Cas> table = {
        {nullptr, {}, {M, E, D, B}},
        {"essai-vie-scolaire", {QStringLiteral("vie_scolaire")}, {B}},
        {"essai-saisie", {QStringLiteral("compta_saisie")}, {E}},
        {"essai-scolarite", {QStringLiteral("scolarite")}, {M, D, B}},
    };
    for (const Cas& cas : table) {
        SCOPED_TRACE(cas.identifiant ? cas.identifiant : "demo");
        // Before any load nothing can be issued nor taken.
        {
            std::optional<QSet<QString>> droits;
            if (cas.identifiant) droits = QSet<QString>(cas.droits.cbegin(), cas.droits.cend());
            auto avant = banc.fiche(awa, droits);
            EXPECT_FALSE(actions_visibles(*avant).contains(E));
            EXPECT_FALSE(actions_visibles(*avant).contains(D));
        }
        std::optional<api::client::ClientApi> role;
        if (cas.identifiant) role.emplace(compte_aux_droits(banc, cas.identifiant, cas.droits));
        soutien::EspaceOuvert poste(role ? &*role : &banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin());
        ressource::EcranRessource* liste = soutien::ouvrir_la_liste(*poste.e, QStringLiteral("eleves"));
        ASSERT_NE(liste, nullptr);
        fiche::FicheEleve* f = ouvrir(*poste.e, *liste, awa);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(actions_visibles(*f), cas.actions) << cas.actions.join(QLatin1Char(',')).toStdString();
        for (QPushButton* b : {f->bouton_fermer, f->bouton_carte}) EXPECT_FALSE(b->isHidden());
        // The accountant on a pupil without a current enrolment: nothing.
        if (cas.droits == QStringList{QStringLiteral("compta_saisie")}) {
            fermer(*poste.e, f);
            fiche::FicheEleve* c = ouvrir(*poste.e, *liste, sans);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(actions_visibles(*c).isEmpty());
        }
    }

    // Only documents the server says are possible are offered, under their labels.
    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    fiche::FicheEleve* f = ouvrir(e, *liste, awa);
    ASSERT_NE(f, nullptr);
    QStringList offerts, possibles;
    for (QAction* a : f->menu_documents->actions()) offerts << a->text();
    // The server offers only types its register of issued documents takes.
    const QStringList registre = {QStringLiteral("certificat_scolarite"), QStringLiteral("attestation_reussite"),
                                  QStringLiteral("certificat_radiation")};
    for (const Json& d : f->fiche["documents"]["possibles"]) {
        EXPECT_TRUE(registre.contains(fiche::_texte(d["type"]))) << d.dump();
        if (d["possible"] == true) possibles << fiche::_texte(d["libelle"]);
    }
    EXPECT_EQ(offerts, possibles);
    EXPECT_TRUE(offerts.contains(CERTIFICAT));
    // « Modifier » opens the pupil's form over the record, which stays open behind it.
    QSignalSpy modifier(f, &fiche::FicheEleve::modifier);
    QTest::mouseClick(f->bouton_modifier, Qt::LeftButton);
    EXPECT_EQ(modifier.count(), 1);
    EXPECT_FALSE(f->est_finie());
    ASSERT_TRUE(soutien::attendre([&] { return liste->formulaire != nullptr; }, 5000));
    QTest::keyClick(liste->formulaire.data(), Qt::Key_Escape);
    ASSERT_TRUE(soutien::attendre([&] { return liste->formulaire == nullptr; }, 5000));
    EXPECT_FALSE(f->est_finie());
    auto* versements = qobject_cast<ressource::EcranRessource*>(e.ecran_de(QStringLiteral("r:encaissements")));
    ASSERT_NE(versements, nullptr);
    QSignalSpy encaisser(f, &fiche::FicheEleve::encaisser);
    QTest::mouseClick(f->bouton_encaisser, Qt::LeftButton);
    ASSERT_EQ(encaisser.count(), 1);
    EXPECT_EQ(encaisser.last().at(0).toString(), QStringLiteral("encaissements"));
    // The current enrolment, with the school and the first instalment still owed, as the unpaid
    // list fills the payment form.
    const QVariantMap defauts = encaisser.last().at(1).toMap();
    EXPECT_EQ(defauts.value(QStringLiteral("inscription")).toString(), fiche::_texte(f->fiche["inscription"]["id"]));
    EXPECT_EQ(defauts.value(QStringLiteral("ecole")).toString(), fiche::_texte(f->fiche["eleve"]["ecole"]));
    // The payment form opens over the record; Escape brings the record back.
    ASSERT_TRUE(soutien::attendre([&] { return versements->formulaire != nullptr; }, 10000));
    QTest::keyClick(versements->formulaire.data(), Qt::Key_Escape);
    ASSERT_TRUE(soutien::attendre([&] { return versements->formulaire == nullptr; }, 5000));
    EXPECT_FALSE(f->est_finie());
    fermer(e, f);

    // Offline, the mirror's record never offers a document, whatever the rights.
    banc.instance.arreter();
    fiche::FicheEleve* h = ouvrir(e, *liste, awa);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(actions_visibles(*h), (QStringList{M, E, B}));
}

TEST(FicheEleveDocuments, DelivrerNumeroteOuvreLePdfEtRefuseCeQuiNEstPasPossible) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin());
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    fiche::FicheEleve* f = ouvrir(e, *liste, awa);
    ASSERT_NE(f, nullptr);
    QSignalSpy documents(f, &fiche::FicheEleve::document);
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(f->bouton_documents, CERTIFICAT));
    // The register's newest document is this one.
    Json delivre;
    for (const Json& d : soutien::toutes(banc.client, QStringLiteral("documents-delivres")))
        if (d["eleve"] == awa["id"] && d["type_document"] == "certificat_scolarite") delivre = d;
    ASSERT_TRUE(delivre.is_object());
    const QString reference = valeurs::texte_de(delivre, "reference");
    EXPECT_TRUE(reference.startsWith(QStringLiteral("CS-"))) << reference.toStdString();
    EXPECT_EQ(banniere(*f), QStringLiteral("Certificat de scolarité n° ") + reference + QStringLiteral(" délivré."));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("ok"));
    ASSERT_EQ(documents.count(), 1);
    EXPECT_EQ(documents.last().at(0).toString(),
              QStringLiteral("/ressources/documents-delivres/") + soutien::id(delivre["id"]) + QStringLiteral("/pdf/"));
    EXPECT_EQ(documents.last().at(1).toString(), QStringLiteral("Certificat de scolarité · ") + f->nom->text());
    // The PDF opens over the record; Escape brings the record back.
    if (e.ecran_courant() != f) {
        QTest::keyClick(e.ecran_courant(), Qt::Key_Escape);
        ASSERT_TRUE(soutien::attendre([&] { return e.ecran_courant() == f; }, 5000));
    }

    // The enrolment cancelled meanwhile: the entry shown before refuses with the server's reason.
    const QString inscription = fiche::_texte(f->fiche["inscription"]["id"]);
    banc.client.envoyer(QStringLiteral("PATCH"),
                        QStringLiteral("/ressources/inscriptions/") + inscription + QLatin1Char('/'),
                        Json{{"statut", "annulee"}});
    ASSERT_TRUE(soutien::prendre_au_menu_du_bouton(f->bouton_documents, CERTIFICAT));
    EXPECT_TRUE(banniere(*f).startsWith(QStringLiteral("400: « Certificat de scolarité » ne peut pas être délivré à ")))
        << banniere(*f).toStdString();
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(documents.count(), 1);
    // The record read again offers it no more.
    soutien::actualiser(e);
    EXPECT_EQ(entree_du_menu(*f, CERTIFICAT), nullptr);
}

// One Tab where the focus stands.
void tabuler(QWidget& fenetre) {
    QWidget* ici = QApplication::focusWidget();
    QTest::keyClick(ici ? ici : &fenetre, Qt::Key_Tab);
}

bool tabuler_jusqu_a(QWidget& fenetre, QWidget* cible) {
    for (int i = 0; i < 80 && QApplication::focusWidget() != cible; ++i) tabuler(fenetre);
    return QApplication::focusWidget() == cible;
}

TEST(FicheEleveClavier, A1024Sur600ToutSAtteintAuClavier) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    soutien::EspaceOuvert poste(&banc.client, nullptr, banc.miroir.get(), banc.dossier.chemin(), QSize(1024, 600));
    espace::Espace& e = *poste.e;
    ressource::EcranRessource* liste = soutien::ouvrir_la_liste(e, QStringLiteral("eleves"));
    ASSERT_NE(liste, nullptr);
    fiche::FicheEleve* f = ouvrir(e, *liste, awa);
    ASSERT_NE(f, nullptr);
    QSet<QWidget*> atteints;
    for (int i = 0; i < 80; ++i) {
        if (QWidget* w = QApplication::focusWidget()) atteints << w;
        tabuler(e);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{f->bouton_classe, f->onglets->tabBar(), f->bouton_modifier,
                                                      f->bouton_encaisser, f->bouton_documents, f->bouton_bulletin,
                                                      f->bouton_carte, f->bouton_fermer}) {
        EXPECT_TRUE(atteints.contains(w))
            << w->metaObject()->className() << " " << w->property("text").toString().toStdString();
        // Every control lies inside the window at this size.
        const QRect dans = QRect(w->mapTo(&e, QPoint(0, 0)), w->size());
        EXPECT_TRUE(e.rect().contains(dans)) << w->property("text").toString().toStdString();
    }
    // Return presses no button; Escape closes like "Fermer"; Space on a focused button works it.
    QSignalSpy modifier(f, &fiche::FicheEleve::modifier);
    ASSERT_TRUE(tabuler_jusqu_a(e, f->onglets->tabBar()));
    QTest::keyClick(f->onglets->tabBar(), Qt::Key_Return);
    EXPECT_EQ(modifier.count(), 0);
    EXPECT_FALSE(f->est_finie());
    QTest::keyClick(f->onglets->tabBar(), Qt::Key_Escape);
    EXPECT_TRUE(f->est_finie());
    fiche::FicheEleve* g = ouvrir(e, *liste, awa);
    ASSERT_NE(g, nullptr);
    QSignalSpy documents(g, &fiche::FicheEleve::document);
    ASSERT_TRUE(tabuler_jusqu_a(e, g->bouton_carte));
    QTest::keyClick(g->bouton_carte, Qt::Key_Space);
    EXPECT_EQ(documents.count(), 1);
}

}  // namespace
