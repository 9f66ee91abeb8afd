// CTest label: pages_speciales
// Rows written without a form over a client whose answers the test writes, the template
// editor's entry (schools, pictures from the thumbnail cache, images added, templates saved),
// the class council and the import page, the group document that does not name its group, and
// the document road's names and folders.
#include "soutien/poste_d_ecriture.h"

#include "catalogue/ressources.h"
#include "socle/valeurs.h"
#include "soutien/acces/kit.h"
#include "soutien/acces/ressource.h"
#include "soutien/clavier_souris.h"
#include "soutien/soutien.h"
#include "stockage/config.h"
#include "ui/editeur/editeur_modele.h"
#include "ui/enseignant/conseil.h"
#include "ui/import/page_import.h"
#include "ui/kit/document.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/vignettes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using Poste = essai_enregistrement::PosteOuvert;
using essai_enregistrement::repondre;
using essai_enregistrement::Requete;

namespace {

// The row of that identifier clicked, as a person chooses it.
void choisir(ressource::EcranRessource& e, const QString& id) {
    // The click has to land on a cell with an area on screen, and a hidden column has none, so the
    // walk stops at the first visible one. With columns 0 and 1 hidden and 2 visible, it gives 2.
    // The bound leaves it on the last column at worst, not past the end.
    int colonne = 0;
    while (colonne < e.tableau->columnCount() - 1 && e.tableau->isColumnHidden(colonne)) ++colonne;
    // Position r in `lignes` is used as row r of the table, so this helper holds only while the
    // table shows the rows in the same order as the list. The first row with that identifier wins.
    for (size_t r = 0; r < e.lignes.size(); ++r)
        if (valeurs::texte_de(e.lignes[r], "id") == id) {
            soutien::cliquer_la_cellule(e.tableau, e.tableau->model()->index(static_cast<int>(r), colonne));
            return;
        }
    // ADD_FAILURE records the failure without stopping the test: the caller goes on with whatever
    // row was chosen before.
    ADD_FAILURE() << "no row " << id.toStdString();
}

// A small PNG file written under the folder.
QString png(const QString& dossier, const QString& nom, QColor couleur) {
    // The pixels only need to make a valid picture. The format is given to `save` by name, so it
    // does not depend on the extension of `nom`.
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(couleur);
    const QString chemin = QDir(dossier).filePath(nom);
    i.save(chemin, "PNG");
    return chemin;
}

}  // namespace

// No answer is set on the workstation here, so each try of the network fails and the writes end up
// in the queue and the mirror. The test follows `lot_hors_ligne`, the flag a failed try raises so
// that the writes after it go straight to the queue, and resets it by hand between the parts.
TEST(SansFormulaire, creer_modifier_et_le_lot_hors_ligne) {
    Poste p;
    ressource::EcranRessource* e = p.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(e, nullptr);

    // A given id is kept, as row, queue and object identifier.
    EXPECT_EQ(e->creer(Json{{"id", "b-fixe"}, {"eleve_nom", "Awa"}}), QString());
    // The identifier given to `creer` is also the key of the queued operation, and it travels in
    // the body as `reference_client`. The mirror holds the same row, marked `_local`.
    const auto op = p.file.operation(QStringLiteral("b-fixe"));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->objet, QStringLiteral("b-fixe"));
    EXPECT_TRUE(op->creation);
    EXPECT_EQ(valeurs::texte_de(op->corps, "reference_client"), QStringLiteral("b-fixe"));
    EXPECT_EQ(
        valeurs::champ(p.banc.miroir->lire(QStringLiteral("bulletins"), QStringLiteral("b-fixe")).value_or(Json()),
                       "_local"),
        Json(true));
    EXPECT_TRUE(e->lot_hors_ligne);
    // Lowered so that the next check means something: with the flag up, a write sends nothing in
    // any case, and an unchanged count of requests would not show that the absent row was turned
    // down before the network.
    e->lot_hors_ligne = false;

    // A row the mirror lacks is not created in its place.
    const size_t avant = p.requetes.size();
    EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("absente"), Json{{"decision_conseil", "Passe"}}),
              QStringLiteral("Cette ligne n'est plus sur ce poste."));
    EXPECT_EQ(p.requetes.size(), avant);

    // Thirty report cards changed offline as a batch: one try of the network, thirty changes kept.
    std::vector<Json> bulletins;
    // Each card carries its `updated_at`, because a queued change sends that date back as
    // `si_inchange_depuis`, checked further down on b7.
    for (int i = 0; i < 30; ++i)
        bulletins.push_back(Json{{"id", "b" + std::to_string(i)},
                                 {"eleve_nom", "Élève " + std::to_string(i)},
                                 {"updated_at", "2026-01-02T03:04:05.000000Z"}});
    p.banc.poser(QStringLiteral("bulletins"), bulletins);
    // The batch has to start with the flag down, or not even the first card would try the network
    // and the count below would be 0 instead of 1.
    e->lot_hors_ligne = false;
    const size_t debut = p.requetes.size();
    // The second object is the change to send; the third holds values written to the local row
    // only. Card b7 shows the difference below: `decision_retenue` is in the mirror but not in the
    // body of its operation.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("b") + QString::number(i), Json{{"appreciation_conseil", "Bien"}},
                                       Json{{"decision_retenue", "Passe"}}),
                  QString());
    // Card b0 tries the network, fails and raises the flag; b1 to b29 see it up and are queued
    // without a request.
    EXPECT_EQ(p.requetes.size(), debut + 1);
    EXPECT_TRUE(e->lot_hors_ligne);
    // A change is queued under "modif:" and the row's identifier, a creation under the bare
    // identifier. The prefix therefore leaves out the creation of b-fixe, which is still waiting
    // in the same queue.
    int modifs = 0;
    for (const attente::Operation& o : p.file.file())
        if (o.identifiant.startsWith(QStringLiteral("modif:b"))) ++modifs;
    EXPECT_EQ(modifs, 30);
    const Json b7 = p.banc.miroir->lire(QStringLiteral("bulletins"), QStringLiteral("b7")).value_or(Json());
    EXPECT_EQ(valeurs::texte_de(b7, "appreciation_conseil"), QStringLiteral("Bien"));
    EXPECT_EQ(valeurs::texte_de(b7, "decision_retenue"), QStringLiteral("Passe"));
    // The same card changed twice before the network returns: still one operation, both changes.
    EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("b7"), Json{{"decision_conseil", "Passe"}}), QString());
    // 31 is the creation of b-fixe plus the 30 changes: the second change to b7 was merged into
    // the operation "modif:b7" and did not add a 32nd.
    EXPECT_EQ(p.file.nombre(), 31);
    const auto modif = p.file.operation(QStringLiteral("modif:b7"));
    ASSERT_TRUE(modif);
    // The merged operation still carries the date the card had before its first change. That is
    // the version the server must compare with; a later local date would hide a change made by
    // somebody else in between.
    EXPECT_EQ(valeurs::texte_de(modif->corps, "si_inchange_depuis"), QStringLiteral("2026-01-02T03:04:05.000000Z"));
    EXPECT_FALSE(modif->corps.contains("decision_retenue"));
    EXPECT_EQ(valeurs::texte_de(modif->corps, "appreciation_conseil"), QStringLiteral("Bien"));
    EXPECT_EQ(valeurs::texte_de(modif->corps, "decision_conseil"), QStringLiteral("Passe"));

    // A template saved afterwards, alone, tries the network again.
    ressource::EcranRessource* modeles = p.ecran(QStringLiteral("modeles-documents"));
    ASSERT_NE(modeles, nullptr);
    // Raised by hand, as an earlier batch would leave it. Saving from the editor must try the
    // network all the same, which the single extra request below shows.
    modeles->lot_hors_ligne = true;
    soutien::cliquer(modeles->bouton_nouveau);
    auto* editeur = p.poste().findChild<editeur_modele::EditeurModele*>();
    ASSERT_NE(editeur, nullptr);
    const size_t avant_modele = p.requetes.size();
    // Its name typed, then « Enregistrer » clicked.
    soutien::taper(editeur->nom, QStringLiteral("Carte 2026"));
    // A click on a disabled button does nothing and would only show later as an empty identifier.
    // Checked here, the failure prints the editor's own verdict.
    ASSERT_TRUE(editeur->bouton_enregistrer->isEnabled()) << editeur->verdict->text().toStdString();
    soutien::cliquer(editeur->bouton_enregistrer);
    // The editor opened with no identifier; saving gives it one, even offline, and the queued
    // creation is found under that same value.
    const QString cree = editeur->identifiant;
    ASSERT_FALSE(cree.isEmpty());
    EXPECT_EQ(p.requetes.size(), avant_modele + 1);
    const auto op_modele = p.file.operation(cree);
    ASSERT_TRUE(op_modele);
    EXPECT_EQ(valeurs::texte_de(op_modele->corps, "nom"), QStringLiteral("Carte 2026"));
    // Shown at once, marked as waiting, after the reload.
    bool vu = false;
    for (const Json& l : modeles->lignes) vu = vu || valeurs::texte_de(l, "id") == cree;
    EXPECT_TRUE(vu);
    editeur->reject();
}

// The same row meets three answers in turn: a refusal, a conflict and a success that returns no
// row. Their order matters, since each part starts from the mirror row the previous one left.
TEST(SansFormulaire, refus_rendu_sans_prefixe_et_conflit) {
    Poste p;
    ressource::EcranRessource* e = p.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(e, nullptr);
    p.banc.poser(QStringLiteral("bulletins"), {Json{{"id", "b1"}, {"eleve_nom", "Awa"}, {"updated_at", "t0"}}});
    p.reponse = [](const Requete&) { return repondre(400, Json{{"message", "Décision inconnue."}}); };
    EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("b1"), Json{{"decision_conseil", "?"}}),
              QStringLiteral("Décision inconnue."));
    // A refused change must not stay in the queue, or it would be sent again and refused again.
    EXPECT_EQ(p.file.nombre(), 0);
    // On a 409 the row under "serveur" takes the place of the mirror's row, so the value read
    // afterwards is "Redouble" and not the "Passe" just asked for. The text returned is the
    // application's own, not the server's "Changé.".
    p.reponse = [](const Requete&) {
        return repondre(409,
                        Json{{"erreur", "conflit"},
                             {"message", "Changé."},
                             {"serveur", Json{{"id", "b1"}, {"eleve_nom", "Awa"}, {"decision_conseil", "Redouble"}}}});
    };
    EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("b1"), Json{{"decision_conseil", "Passe"}}),
              QStringLiteral("quelqu'un l'a modifiée entre-temps ; voici sa version"));
    EXPECT_EQ(valeurs::texte_de(p.banc.miroir->lire(QStringLiteral("bulletins"), QStringLiteral("b1")).value_or(Json()),
                                "decision_conseil"),
              QStringLiteral("Redouble"));
    // Answered without a row: written as a local row.
    p.reponse = [](const Requete&) { return repondre(200, Json{{"ok", true}}); };
    EXPECT_EQ(e->modifier_la_ligne(QStringLiteral("b1"), Json{{"decision_conseil", "Passe"}}), QString());
    const Json b1 = p.banc.miroir->lire(QStringLiteral("bulletins"), QStringLiteral("b1")).value_or(Json());
    EXPECT_EQ(valeurs::texte_de(b1, "decision_conseil"), QStringLiteral("Passe"));
    EXPECT_EQ(valeurs::champ(b1, "_local"), Json(true));
    // Without queue or mirror.
    auto sans = p.banc.ecran(QStringLiteral("bulletins"), &p.client);
    // This screen has a client but neither a queue nor a mirror, so a creation would have nowhere
    // to be kept. It returns a fixed message instead of the empty string that means success.
    EXPECT_EQ(sans->creer(Json::object()), ressource::NI_FILE_NI_MIROIR);
}

TEST(EditeurDeModele, ecoles_images_et_images_ajoutees) {
    // The account's one school, which the workspace looks at.
    Poste p(Json::array({Json{{"id", "E2"}, {"nom", "Acacias"}}}));
    // The names sort the other way round from the identifiers: Acacias is E2 and Zèbre is E1.
    // Without this, the last part could not tell a choice by name from a choice by identifier or
    // by order of arrival.
    p.banc.poser(QStringLiteral("ecoles"),
                 {Json{{"id", "E1"}, {"nom", "Zèbre"}, {"logo", "/api/v1/ressources/ecoles/E1/logo/"}},
                  Json{{"id", "E2"}, {"nom", "Acacias"}, {"logo", "/api/v1/ressources/ecoles/E2/logo/"}}});
    p.banc.poser(QStringLiteral("modeles-documents"), {Json{{"id", "m1"}, {"nom", "Bulletin"}, {"ecole", "E1"}}});
    // i1 and i2 belong to m1 and must be offered by its editor; i3 belongs to another template and
    // must not appear.
    p.banc.poser(QStringLiteral("images-modeles"), {Json{{"id", "i1"},
                                                         {"modele", "m1"},
                                                         {"nom", "tampon"},
                                                         {"fichier", "/api/v1/ressources/images-modeles/i1/fichier/"}},
                                                    Json{{"id", "i2"},
                                                         {"modele", "m1"},
                                                         {"nom", "signature"},
                                                         {"fichier", "/api/v1/ressources/images-modeles/i2/fichier/"}},
                                                    Json{{"id", "i3"}, {"modele", "autre"}, {"nom", "ailleurs"}}});
    ressource::EcranRessource* e = p.ecran(QStringLiteral("modeles-documents"));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(p.client.ecole, QStringLiteral("E2"));
    // The first image was seen once: its copy is in the thumbnail cache; the second never.
    const QString cache =
        essai::acces(e)._vignettes()->chemin(QStringLiteral("/api/v1/ressources/images-modeles/i1/fichier/"));
    // QFile::copy does not create folders, so the cache folder has to exist before the picture is
    // put where the thumbnail store will look for it.
    QDir().mkpath(QFileInfo(cache).path());
    QFile::copy(png(p.banc.dossier.chemin(), QStringLiteral("a.png"), Qt::red), cache);
    // The template of another school than the one looked at (as a record window hands it over).
    const Json m1 = p.banc.miroir->lire(QStringLiteral("modeles-documents"), QStringLiteral("m1")).value_or(Json());
    e->ouvrir_l_editeur_de_modele(m1);
    auto* editeur = p.poste().findChild<editeur_modele::EditeurModele*>();
    ASSERT_NE(editeur, nullptr);
    // Looking at one school: that school alone (a saved template's school is never sent again).
    ASSERT_EQ(editeur->choix_ecole->count(), 1);
    EXPECT_EQ(editeur->choix_ecole->itemData(0).toString(), QStringLiteral("E2"));
    EXPECT_EQ(editeur->choix_ecole->itemText(0), QStringLiteral("Acacias"));
    EXPECT_FALSE(editeur->choix_ecole->isEnabled());
    EXPECT_EQ(editeur->identifiant, QStringLiteral("m1"));
    EXPECT_EQ(editeur->images_du_modele, (editeur_modele::Paires{{QStringLiteral("i1"), QStringLiteral("tampon")},
                                                                 {QStringLiteral("i2"), QStringLiteral("signature")}}));
    // Pictures held in memory are keyed "fichier:" and the image's identifier. i2 is listed among
    // the template's images but has no picture here, since its file is not in the cache.
    EXPECT_EQ(editeur->images.keys(), QStringList{QStringLiteral("fichier:i1")});
    // The missing one is asked of the background download, which this opening does not wait for.
    EXPECT_TRUE(essai::acces(essai::acces(e)._vignettes())
                    ._en_attente()
                    .contains(QStringLiteral("/api/v1/ressources/images-modeles/i2/fichier/")));
    // The template's school logo, never fetched: no picture, its download asked.
    EXPECT_FALSE(editeur->images.contains(QStringLiteral("logo")));
    EXPECT_TRUE(essai::acces(essai::acces(e)._vignettes())
                    ._en_attente()
                    .contains(QStringLiteral("/api/v1/ressources/ecoles/E1/logo/")));
    // wait() blocks until the background thread ends, so no download started by this opening is
    // still running during the steps below. There may be no thread at all, hence the test.
    if (essai::acces(essai::acces(e)._vignettes())._fil()) essai::acces(essai::acces(e)._vignettes())._fil()->wait();

    // An image added offline: a new identifier, its row queued with the whole file.
    const QString fichier = png(p.banc.dossier.chemin(), QStringLiteral("plan.v2.png"), Qt::blue);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // Raised by hand and expected down after the call: one image added from the editor must not
    // leave the screen skipping the network for the writes that follow.
    e->lot_hors_ligne = true;
    const std::optional<QString> nouvelle = editeur->ajouter_image(QStringLiteral("m1"), fichier);
    ASSERT_TRUE(nouvelle);
    EXPECT_FALSE(e->lot_hors_ligne);
    const auto op = p.file.operation(*nouvelle);
    ASSERT_TRUE(op);
    EXPECT_TRUE(op->url.endsWith(QStringLiteral("/ressources/images-modeles/")));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(op->corps.value("fichier_base64", ""))), octets);
    // Only the last extension is dropped: "plan.v2.png" becomes "plan.v2", not "plan".
    EXPECT_EQ(valeurs::texte_de(op->corps, "nom"), QStringLiteral("plan.v2"));
    EXPECT_EQ(valeurs::texte_de(op->corps, "modele"), QStringLiteral("m1"));
    const Json locale = p.banc.miroir->lire(QStringLiteral("images-modeles"), *nouvelle).value_or(Json());
    // No server has answered, so the template's name has to be filled in locally for the new row
    // to show it.
    EXPECT_EQ(valeurs::texte_de(locale, "modele_nom"), QStringLiteral("Bulletin"));
    editeur->reject();

    // A refused image: the screen's banner says why, the editor gets nothing.
    p.reponse = [](const Requete&) { return repondre(400, Json{{"message", "Image refusée."}}); };
    e->ouvrir_l_editeur_de_modele(m1);
    editeur_modele::EditeurModele* second = nullptr;
    // The first editor was rejected but can still be a child of the window, so a plain findChild
    // could return the closed one. `est_finie` tells them apart.
    for (auto* ed : p.poste().findChildren<editeur_modele::EditeurModele*>())
        if (!ed->est_finie()) second = ed;
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->ajouter_image(QStringLiteral("m1"), fichier));
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Image refusée."));
    // A refused template: said in the editor, which stays open. Its new name typed, then
    // « Enregistrer » clicked.
    soutien::taper(second->nom, QStringLiteral("Bulletin 2"));
    ASSERT_TRUE(second->bouton_enregistrer->isEnabled()) << second->verdict->text().toStdString();
    // Counted just before the click, so that the refused image's own request is left out and the
    // extra one is the save.
    const size_t avant_refus = p.requetes.size();
    soutien::cliquer(second->bouton_enregistrer);
    ASSERT_EQ(p.requetes.size(), avant_refus + 1);
    EXPECT_TRUE(p.requetes.back().corps.contains("Bulletin 2"));
    EXPECT_EQ(second->bandeau->texte(), QStringLiteral("Image refusée."));
    EXPECT_FALSE(second->est_finie());
    second->reject();

    // A new template on every school: the first school by name.
    p.client.ecole.clear();
    soutien::cliquer(e->bouton_nouveau);
    editeur_modele::EditeurModele* neuf = nullptr;
    for (auto* ed : p.poste().findChildren<editeur_modele::EditeurModele*>())
        if (!ed->est_finie()) neuf = ed;
    ASSERT_NE(neuf, nullptr);
    // Both schools are offered because the client no longer looks at a single one. E2 is chosen
    // since "Acacias" sorts before "Zèbre", although E1 was stored first.
    EXPECT_EQ(neuf->choix_ecole->count(), 2);
    EXPECT_EQ(neuf->choix_ecole->currentData().toString(), QStringLiteral("E2"));
    EXPECT_TRUE(neuf->images_du_modele.empty());
    EXPECT_TRUE(neuf->identifiant.isEmpty());
    neuf->reject();
}

TEST(PagesSpeciales, conseil_import_et_groupe_sans_valeur) {
    Poste p;
    ressource::EcranRessource* eleves = p.ecran(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    // The pupils' list has no class council: the call returns false and must not leave a page
    // behind.
    EXPECT_FALSE(eleves->ouvrir_le_conseil());
    EXPECT_EQ(p.poste().findChild<conseil::PageConseil*>(), nullptr);

    // b1 comes first but its period is empty, so the search for a class and period has to pass
    // over it and take c1 and t2 from b2. The same row serves below for the group document that
    // cannot name its group.
    p.banc.poser(QStringLiteral("bulletins"),
                 {Json{{"id", "b1"}, {"classe", "c1"}, {"periode", ""}, {"eleve_nom", "Awa"}},
                  Json{{"id", "b2"}, {"classe", "c1"}, {"periode", "t2"}, {"eleve_nom", "Ali"}}});
    ressource::EcranRessource* e = p.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->bouton_conseil, nullptr);
    // From no row: the first class and period that have report cards. Its button clicked.
    soutien::cliquer(e->bouton_conseil);
    auto* premier = p.poste().findChild<conseil::PageConseil*>();
    ASSERT_NE(premier, nullptr);
    EXPECT_EQ(premier->classe(), QStringLiteral("c1"));
    EXPECT_EQ(premier->periode(), QStringLiteral("t2"));
    QTest::keyClick(premier, Qt::Key_Escape);
    choisir(*e, QStringLiteral("b2"));
    soutien::cliquer(e->bouton_conseil);
    conseil::PageConseil* choisie = nullptr;
    for (auto* c : p.poste().findChildren<conseil::PageConseil*>())
        if (!c->est_finie()) choisie = c;
    ASSERT_NE(choisie, nullptr);
    EXPECT_EQ(choisie->classe(), QStringLiteral("c1"));
    EXPECT_EQ(choisie->periode(), QStringLiteral("t2"));
    // b1 is in the same class but not in period t2, so the page holds b2 alone.
    EXPECT_EQ(choisie->bulletins.size(), 1u);
    QTest::keyClick(choisie, Qt::Key_Escape);

    // A report card whose period is empty: said, and nothing asked of the instance.
    choisir(*e, QStringLiteral("b1"));
    const size_t avant = p.requetes.size();
    soutien::cliquer(e->bouton_pdf_groupe);
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("Cette ligne ne dit pas à quel groupe elle appartient."));
    EXPECT_EQ(p.requetes.size(), avant);

    // "Importer…" opens the import page, not a refusal: the pupils' list opened again.
    eleves = p.ecran(QStringLiteral("eleves"));
    ASSERT_NE(eleves, nullptr);
    ASSERT_NE(eleves->bouton_importer, nullptr);
    // The closed year is stored first, so taking the first row instead of the active one would
    // give a0.
    p.banc.poser(QStringLiteral("annees-scolaires"),
                 {Json{{"id", "a0"}, {"est_active", false}}, Json{{"id", "a1"}, {"est_active", true}}});
    soutien::cliquer(eleves->bouton_importer);
    auto* import = p.poste().findChild<page_import::PageImport*>();
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->choix_type->itemData(0).toString(), QStringLiteral("eleves"));
    EXPECT_EQ(import->annee_ouverte, QStringLiteral("a1"));
    QTest::keyClick(import, Qt::Key_Escape);
}

TEST(Document, noms_dossiers_et_copies) {
    struct Cas {
        QString titre;
        QString attendu;
    };
    // What the cases fix: a sign between spaces leaves one hyphen, not three; spaces at the ends
    // leave none; "°" disappears without a hyphen, giving "n12"; accents and inner dots stay. When
    // nothing usable is left, the name falls back to "document".
    for (const Cas& c :
         std::vector<Cas>{{QStringLiteral("Bulletins · Awa Traoré"), QStringLiteral("Bulletins-Awa-Traoré.pdf")},
                          {QStringLiteral("  a / b : c  "), QStringLiteral("a-b-c.pdf")},
                          {QStringLiteral("reçu n°12.v2"), QStringLiteral("reçu-n12.v2.pdf")},
                          {QStringLiteral("///"), QStringLiteral("document.pdf")},
                          {QString(), QStringLiteral("document.pdf")}})
        EXPECT_EQ(document::nom_de_fichier(c.titre), c.attendu) << c.titre.toStdString();
    // Without an account the folder is the common one. With an account, its fingerprint adds a
    // level, so two accounts on one workstation do not share copies, and a key such as "x|y" does
    // not appear in the path.
    EXPECT_EQ(document::dossier_des_documents(QStringLiteral("/d")), QStringLiteral("/d/documents"));
    EXPECT_EQ(document::dossier_des_documents(QStringLiteral("/d"), QStringLiteral("x|y")),
              QStringLiteral("/d/documents/") + config::empreinte_du_compte(QStringLiteral("x|y")));
    // One copy per request path, whatever the title.
    const QString t1 = document::nom_de_la_copie(QStringLiteral("/ressources/bulletins/b1/pdf/"));
    EXPECT_EQ(t1, document::nom_de_la_copie(QStringLiteral("/ressources/bulletins/b1/pdf/")));
    EXPECT_NE(t1, document::nom_de_la_copie(QStringLiteral("/ressources/bulletins/b2/pdf/")));
    // The query counts in the name: these two paths differ only by the period, and one shared copy
    // would show one term's report cards for the other.
    EXPECT_NE(document::nom_de_la_copie(QStringLiteral("/ressources/bulletins/pdf/?classe=c&periode=t1")),
              document::nom_de_la_copie(QStringLiteral("/ressources/bulletins/pdf/?classe=c&periode=t2")));
}

// The row's identifier holds "/", "?" and "#", which in a URL would add a segment, start the query
// and start the fragment. They must leave as %2F, %3F and %23. `eleve_nom` is a boolean, so
// building the title also has to cope with a value that is not text.
TEST(Document, chemin_et_titre_d_une_ligne) {
    Poste p;
    p.banc.poser(QStringLiteral("bulletins"),
                 {Json{{"id", "b/1?x#y"}, {"eleve_nom", true}, {"classe", "c1"}, {"periode", "t1"}}});
    ressource::EcranRessource* e = p.ecran(QStringLiteral("bulletins"));
    ASSERT_NE(e, nullptr);
    p.reponse = [](const Requete&) {
        return repondre(404, Json{{"detail", "Aucun document."}, {"message", "Aucun document."}});
    };
    choisir(*e, QStringLiteral("b/1?x#y"));
    soutien::cliquer(e->bouton_pdf);
    // Exactly one request also shows that opening the screen and choosing the row sent none, which
    // is what makes index 0 the PDF's request.
    ASSERT_EQ(p.requetes.size(), 1u);
    EXPECT_TRUE(p.requetes[0].url.contains(QStringLiteral("/ressources/bulletins/b%2F1%3Fx%23y/pdf/")))
        << p.requetes[0].url.toStdString();
    EXPECT_EQ(e->bandeau->texte(), QStringLiteral("L'établissement a répondu : Aucun document."));
    // Without `classe_nom`, the identifiers name the group.
    soutien::cliquer(e->bouton_pdf_groupe);
    ASSERT_EQ(p.requetes.size(), 2u);
    EXPECT_TRUE(p.requetes[1].url.contains(QStringLiteral("/ressources/bulletins/pdf/?classe=c1&periode=t1")))
        << p.requetes[1].url.toStdString();
}

TEST(Document, apercu_compte_les_pages_et_enregistre_une_copie) {
    soutien::DossierTemporaire dossier;
    const QString source = QDir(dossier.chemin()).filePath(QStringLiteral("source.pdf"));
    {
        // The inner block matters: leaving it destroys the painter, then the writer, and only then
        // is the PDF complete on disk. The preview below must not read it earlier.
        QPdfWriter ecrivain(source);
        QPainter peintre(&ecrivain);
        peintre.drawText(100, 100, QStringLiteral("Page un"));
        ecrivain.newPage();
        peintre.drawText(100, 100, QStringLiteral("Page deux"));
    }
    QString propose;
    const QString cible = QDir(dossier.chemin()).filePath(QStringLiteral("copie.pdf"));
    modale::Guichet g;
    // Stands in for the file dialog, which would otherwise block the test. It notes the path the
    // preview proposes and answers with another, so the proposed name and the place really written
    // can be checked separately.
    g.fichier_a_enregistrer = [&](QWidget*, const QString&, const QString& chemin, const QString&) {
        propose = chemin;
        return cible;
    };
    modale::GuichetTemporaire guichet(g);
    // Created without a parent, so nothing else owns it and the test deletes it at the end.
    auto* apercu = new document::ApercuPdf(source, QStringLiteral("Bulletins · Awa Traoré"));
    EXPECT_EQ(apercu->pages(), 2);
    // Named by the document it shows, not by the file it was kept in.
    EXPECT_EQ(apercu->sous_titre->text(), QStringLiteral("Bulletins-Awa-Traoré.pdf · 2 pages"));
    EXPECT_TRUE(apercu->bouton_imprimer->isDefault());
    soutien::cliquer(apercu->bouton_enregistrer);
    // Only the file name is compared; the folder proposed in front of it is left open.
    EXPECT_EQ(QFileInfo(propose).fileName(), QStringLiteral("Bulletins-Awa-Traoré.pdf"));
    QFile a(source), b(cible);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(apercu->bandeau->texte(), QStringLiteral("Enregistré : ") + cible);
    // Not a PDF: no page, and nothing breaks.
    auto* illisible =
        new document::ApercuPdf(QDir(dossier.chemin()).filePath(QStringLiteral("absent.pdf")), QStringLiteral("x"));
    EXPECT_EQ(illisible->pages(), 0);
    delete illisible;
    delete apercu;
}

// What the road keeps: a PDF answer, under the school when one is given; an answer that is no
// PDF (a proxy's page) is neither kept nor shown, and the good copy kept before stays.
TEST(Document, une_reponse_qui_n_est_pas_un_pdf_ne_remplace_pas_la_copie) {
    soutien::DossierTemporaire dossier;
    // The client's function captures `servi` by reference: assigning it later changes what the
    // same client answers. This body has only a PDF header and end mark, which is enough for it to
    // be kept.
    QByteArray servi = "%PDF-1.4\n%%EOF\n";
    api::client::ClientApi client(QStringLiteral("http://127.0.0.1:9/api/v1"),
                                  api::client::Jetons(QStringLiteral("a"), QStringLiteral("r")),
                                  [&](const api::client::Requete&) {
                                      api::client::Reponse r;
                                      // The status is 200 for the HTML page as well, so the body
                                      // alone can tell it from a document.
                                      r.statut = 200;
                                      r.corps = servi;
                                      return r;
                                  });
    const QString chemin = QStringLiteral("/emploi-du-temps/pdf/?vue=semaine&date=2026-03-02");
    const QString copie =
        document::obtenir(client, dossier.chemin(), chemin, QStringLiteral("c"), QStringLiteral("E1"));
    EXPECT_EQ(QFileInfo(copie).fileName(), document::nom_de_la_copie(chemin, QStringLiteral("E1")));
    // The school is part of the name: the same timetable path asked for E1, for E2 or for no
    // school must not land on the same copy.
    EXPECT_NE(document::nom_de_la_copie(chemin, QStringLiteral("E1")),
              document::nom_de_la_copie(chemin, QStringLiteral("E2")));
    EXPECT_NE(document::nom_de_la_copie(chemin, QStringLiteral("E1")), document::nom_de_la_copie(chemin));

    servi = "<html><body>Portail du réseau</body></html>";
    try {
        document::obtenir(client, dossier.chemin(), chemin, QStringLiteral("c"), QStringLiteral("E1"));
        ADD_FAILURE() << "an HTML page was taken for a PDF";
    } catch (const Erreur& e) {
        EXPECT_EQ(e.message(), document::PAS_UN_PDF);
    }
    // `copie` is the path returned by the first fetch. The second one asked for the same path and
    // school, so it would have written to this very file had the page been accepted.
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    QWidget parent;
    // Where `obtenir` throws, `ouvrir` returns the message as text, and no preview may have been
    // created under the parent.
    EXPECT_EQ(document::ouvrir(&parent, &client, dossier.chemin(), chemin, QStringLiteral("Emploi"),
                               QStringLiteral("c"), QStringLiteral("E1")),
              document::PAS_UN_PDF);
    EXPECT_TRUE(parent.findChildren<document::ApercuPdf*>().isEmpty());
}
