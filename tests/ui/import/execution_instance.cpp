// CTest label: import_execution
// The import page run against the demo instance, opened from the pupils' list of the demo
// account's workspace: new pupils, a certain duplicate updated from its decision cell and a line
// in error, then the report corrected and imported again in the same page; new pupils without network, kept on this
// workstation and sent by the replay of the queue; the server failing, then « Renvoyer »; the page at 1024 × 600 walked
// and run from the keyboard; and its picture on the demo school.
#include "soutien/poste_demo.h"
#include "ui/import/ecole.h"
#include "ui/kit/gestes_champs.h"

#include "api/client.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "socle/compte_fr.h"
#include "socle/valeurs.h"
#include "soutien/espace_ouvert.h"
#include "soutien/instance_demo.h"
#include "soutien/theme_pose.h"
#include "stockage/attente.h"
#include "synchro/synchro.h"
#include "ui/cadre/espace.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QDate>
#include <QImage>

#include <memory>

using namespace essai_import;
using essai_ressource::demo;

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"),
                         u("eleves"), u("inscriptions"),     u("parents")};
const QList<tableur::Valeur> ENTETES{u("Matricule"),         u("Nom"),    u("Prénom"), u("Sexe"),
                                     u("Date de naissance"), u("Classe"), u("Adresse")};
using Rangees = QList<QList<tableur::Valeur>>;

// The demo account's workstation, what the pupils' engine reads pulled into its mirror, its
// workspace in a window of the given size and the pupils' list opened from its menu. With
// `copie_complete`, the workspace is given this workstation's queue, so that its first
// synchronisation brings the rest of the school into the mirror, and the list is opened once the
// status bar says the copy complete, as a person finds the workspace after the first download.
struct PosteImport : essai_ressource::PosteDemo {
    std::unique_ptr<soutien::EspaceOuvert> poste;
    espace::Espace* espace = nullptr;
    ressource::EcranRessource* eleves = nullptr;
    QTemporaryDir dossier;
    QString annee;   // the open year
    QString classe;  // a class of the open year
    Json connu;      // a pupil of that class the school has, with a matricule

    explicit PosteImport(QSize taille = {1280, 800}, bool copie_complete = false) : essai_ressource::PosteDemo({}) {
        if (!compte.ecoles.isEmpty()) client.ecole = compte.ecoles.value(0).id;
        hors.ecole = client.ecole;
        const synchro::Rapport r = synchro::tirer(client, *banc.miroir, TIREES);
        EXPECT_FALSE(r.hors_ligne);
        for (const Json& a : banc.miroir->lister(u("annees-scolaires"), client.ecole))
            if (valeurs::champ(a, "est_active") == Json(true)) annee = valeurs::texte_de(a, "id");
        QMap<QString, QString> classes;
        for (const Json& c : banc.miroir->lister(u("classes"), client.ecole))
            if (valeurs::texte_de(c, "annee_scolaire") == annee)
                classes.insert(valeurs::texte_de(c, "id"), valeurs::texte_de(c, "nom"));
        for (const Json& e : banc.miroir->lister(u("eleves"), client.ecole, Json(), u("nom"))) {
            const QString c = classes.value(valeurs::texte_de(e, "classe"));
            if (c.isEmpty() || valeurs::texte_de(e, "matricule").isEmpty() ||
                valeurs::texte_de(e, "date_naissance").isEmpty())
                continue;
            classe = c;
            connu = e;
            break;
        }
        EXPECT_FALSE(classe.isEmpty());
        poste = std::make_unique<soutien::EspaceOuvert>(&client, nullptr, banc.miroir.get(), banc.dossier.chemin(),
                                                        taille, nullptr, copie_complete ? &file : nullptr);
        espace = poste->e.get();
        if (copie_complete) {
            EXPECT_TRUE(soutien::attendre_la_copie_complete(*espace)) << espace->barre->texte().toStdString();
        }
        eleves = soutien::ouvrir_la_liste(*espace, u("eleves"));
        EXPECT_NE(eleves, nullptr);
        // Unless the copy is to be completed, the workspace is built without a write queue, so that
        // no synchronisation runs beside the test: its list is handed this workstation's queue, as a
        // workspace with one hands it.
        if (eleves) eleves->file = &file;
    }
    ~PosteImport() { poste.reset(); }

    // « Importer… » of the pupils' screen; the page it put in the window.
    page_import::PageImport* ouvrir_la_page() {
        EXPECT_TRUE(eleves && eleves->bouton_importer && eleves->bouton_importer->isVisible());
        if (!eleves || !eleves->bouton_importer) return nullptr;
        QTest::mouseClick(eleves->bouton_importer, Qt::LeftButton);
        for (auto* p : espace->findChildren<page_import::PageImport*>())
            if (!p->est_finie()) return p;
        return nullptr;
    }
    QString ecrire(const QString& nom, const Rangees& r) const {
        const QString chemin = dossier.filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(classeur(r));
        return chemin;
    }
    // The file chosen in the page's file dialog.
    static void choisir(page_import::PageImport* page, const QString& chemin) {
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_fichier, Qt::LeftButton);
    }
    // The report saved through the page's save dialog, read back.
    tableur::Tableau rapport(page_import::PageImport* page, const QString& nom) const {
        const QString chemin = dossier.filePath(nom);
        modale::Guichet g;
        g.fichier_a_enregistrer = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_rapport, Qt::LeftButton);
        EXPECT_EQ(page->bandeau->texte(), u("Rapport enregistré : ") + nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return tableur::lire(nom, f.readAll());
    }
    // A new pupil of the class, without matricule.
    QList<tableur::Valeur> nouveau(const char* nom, const char* prenom, int jour, const char* sexe = "F") const {
        return {tableur::Valeur(), u(nom), u(prenom), u(sexe), QDate(2014, 3, jour), classe, tableur::Valeur()};
    }
    // The known pupil, by its matricule and names, with a new address.
    QList<tableur::Valeur> le_connu(const QString& adresse) const {
        return {valeurs::texte_de(connu, "matricule"),
                valeurs::texte_de(connu, "nom"),
                valeurs::texte_de(connu, "prenom"),
                valeurs::texte_de(connu, "sexe"),
                QDate::fromString(valeurs::texte_de(connu, "date_naissance"), Qt::ISODate),
                classe,
                adresse};
    }
};

// Every pupil the instance holds, asked of it page by page.
std::vector<Json> du_serveur() {
    std::vector<Json> tous;
    const QString jeton = demo().jeton();
    QString chemin = u("/ressources/eleves/?taille=1000");
    while (!chemin.isEmpty()) {
        const soutien::InstanceDemo::Reponse r = demo().appeler(u("GET"), chemin, nullptr, jeton);
        EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
        if (r.statut != 200) break;
        for (const Json& e : valeurs::champ(r.json, "results")) tous.push_back(e);
        const Json& suivante = valeurs::champ(r.json, "next");
        chemin = suivante.is_string() ? json::qstring(suivante.get<std::string>()).section(u("/api/v1"), 1) : QString();
    }
    return tous;
}

// How many pupils of that name the instance holds.
int combien(const std::vector<Json>& serveur, const QString& nom, const QString& prenom) {
    int n = 0;
    for (const Json& e : serveur)
        n += valeurs::texte_de(e, "nom") == nom && valeurs::texte_de(e, "prenom") == prenom ? 1 : 0;
    return n;
}

// The preview row of a file line, -1 when it is not shown.
int rang_de(const QTableWidget* t, int numero) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == QString::number(numero)) return r;
    return -1;
}
QString etat(const QTableWidget* t, int numero) {
    const int r = rang_de(t, numero);
    return r >= 0 && t->item(r, 2) ? t->item(r, 2)->text() : QString();
}

// The decision of a shown line taken from the keyboard: the row clicked, Space, then Down `bas`
// times in the list and Return.
void decider(QTableWidget* t, int numero, int bas, QStringList* offertes = nullptr) {
    const int r = rang_de(t, numero);
    ASSERT_GE(r, 0) << numero;
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(r, 0)).center());
    QTest::keyClick(t, Qt::Key_Space);
    QApplication::processEvents();
    auto* liste = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(liste, nullptr);
    ASSERT_EQ(liste->objectName(), u("decision"));
    if (offertes) *offertes = Poste::libelles(liste);
    for (int k = 0; k < bas; ++k) QTest::keyClick(liste, Qt::Key_Down);
    QTest::keyClick(liste, Qt::Key_Return);
    QApplication::processEvents();
}

// The pupils' screen searched from its search field, typed over: the names of the rows shown.
QStringList cherches(ressource::EcranRessource& e, const QString& texte) {
    soutien::taper(e.recherche, texte);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const Json& l : e.lignes)
            if (!valeurs::texte_de(l, "nom_complet").contains(texte)) return false;
        return true;
    }));
    QStringList noms;
    for (const Json& l : e.lignes) noms << valeurs::texte_de(l, "nom_complet");
    noms.sort();
    return noms;
}

}  // namespace

// New pupils, the known one updated from its decision cell, a line in error; the report saved,
// corrected and imported again in the same page: nothing is created twice.
TEST(Instance, nouveaux_doublon_et_erreur_puis_le_rapport_corrige_reimporte) {
    PosteImport p;
    const QString matricule = valeurs::texte_de(p.connu, "matricule");
    const QString identifiant = valeurs::texte_de(p.connu, "id");
    Rangees r{ENTETES};
    r << p.nouveau("Zongo", "Awa", 2) << p.le_connu(u("Secteur 15, rue 15.32")) << p.nouveau("Zongo", "Binta", 3)
      << p.nouveau("Zongo", "Chaka", 4, "M");
    // The sex is missing: the line does not leave.
    r << QList<tableur::Valeur>{tableur::Valeur(), u("Zongo"), u("Dramane"),     tableur::Valeur(),
                                QDate(2014, 3, 5), p.classe,   tableur::Valeur()};
    const QString chemin = p.ecrire(u("eleves.xlsx"), r);

    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr) << p.eleves->bandeau->texte().toStdString();
    ASSERT_TRUE(page->isVisible());
    EXPECT_EQ(page->choix_type->currentText(), u("Élèves"));
    PosteImport::choisir(page, chemin);
    ASSERT_TRUE(page->lecture.has_value()) << page->bandeau->texte().toStdString();
    auto* t = page->tableau;
    EXPECT_EQ(etat(t, 3), u("Déjà là"));
    EXPECT_EQ(etat(t, 6), u("Erreur"));
    for (int n : {2, 4, 5}) EXPECT_EQ(etat(t, n), u("À créer")) << n;
    EXPECT_EQ(page->decisions.keys(), QList<int>{3});
    // What the run will write: the three new pupils, the duplicate ignored on its proposal.
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 3 lignes"));

    // The certain duplicate offers to ignore or update; the update taken from the keyboard.
    QStringList offertes;
    decider(t, 3, 1, &offertes);
    EXPECT_EQ(offertes, (QStringList{u("Ignorer"), u("Mettre à jour")}));
    EXPECT_EQ(page->decisions.value(3)->text(), u("Mettre à jour"));
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 4 lignes"));

    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    const QString phrase = u("3 créés · 1 mis à jour · 1 en erreur");
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : ") + phrase + u("."));
    EXPECT_EQ(page->bandeau->ton, u("alerte"));
    EXPECT_FALSE(page->bouton_renvoyer->isVisible());
    EXPECT_EQ(p.file.nombre(), 0);
    EXPECT_EQ(p.eleves->bandeau->texte(), u("Import : ") + phrase + u("."));
    EXPECT_EQ(p.eleves->bandeau->ton, u("erreur"));

    // The instance has them once, and the known pupil's new address.
    std::vector<Json> serveur = du_serveur();
    for (const char* prenom : {"Awa", "Binta", "Chaka"})
        EXPECT_EQ(combien(serveur, u("Zongo"), u(prenom)), 1) << prenom;
    EXPECT_EQ(combien(serveur, u("Zongo"), u("Dramane")), 0);
    for (const Json& e : serveur)
        if (valeurs::texte_de(e, "id") == identifiant) {
            EXPECT_EQ(valeurs::texte_de(e, "adresse"), u("Secteur 15, rue 15.32"));
            EXPECT_EQ(valeurs::texte_de(e, "matricule"), matricule);
        }
    // The screen behind the page read its rows again: the new pupils are among them.
    QStringList a_l_ecran;
    for (const Json& l : p.eleves->toutes)
        if (valeurs::texte_de(l, "nom") == u("Zongo")) a_l_ecran << valeurs::texte_de(l, "nom_complet");
    a_l_ecran.sort();
    EXPECT_EQ(a_l_ecran, (QStringList{u("Awa Zongo"), u("Binta Zongo"), u("Chaka Zongo")}));

    // The report, its line in error corrected, opened again in the same page.
    tableur::Tableau lu = p.rapport(page, u("rapport-import.xlsx"));
    ASSERT_GE(lu.entetes.size(), 3);
    EXPECT_EQ(lu.entetes.mid(0, 3), (QStringList{u("Ligne"), u("Statut"), u("Message")}));
    const int sexe = static_cast<int>(lu.entetes.indexOf(u("Sexe")));
    ASSERT_GE(sexe, 0);
    ASSERT_EQ(lu.lignes.size(), 5);
    Rangees corrige{QList<tableur::Valeur>(lu.entetes.begin(), lu.entetes.end())};
    for (auto [numero, valeurs_ligne] : lu.lignes) {
        if (tableur::texte(valeurs_ligne.value(1)) == u("Erreur")) valeurs_ligne[sexe] = u("M");
        corrige << valeurs_ligne;
    }
    const QString chemin_corrige = p.ecrire(u("rapport-corrige.xlsx"), corrige);
    PosteImport::choisir(page, chemin_corrige);
    ASSERT_TRUE(page->lecture.has_value()) << page->bandeau->texte().toStdString();
    t = page->tableau;
    // What the first run created is there now; only the corrected line is to create.
    for (int n : {2, 3, 4, 5}) EXPECT_EQ(etat(t, n), u("Déjà là")) << n;
    EXPECT_EQ(etat(t, 6), u("À créer"));
    EXPECT_EQ(page->resume->text(), u("5 lignes lues · 1 à créer · 4 déjà là · 0 en erreur"));
    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 1 créé · 4 ignorés."));
    EXPECT_EQ(page->bandeau->ton, u("info"));
    EXPECT_EQ(p.eleves->bandeau->texte(), u("Import : 1 créé · 4 ignorés."));

    serveur = du_serveur();
    for (const char* prenom : {"Awa", "Binta", "Chaka", "Dramane"})
        EXPECT_EQ(combien(serveur, u("Zongo"), u(prenom)), 1) << prenom;
    int meme_matricule = 0;
    for (const Json& e : serveur) meme_matricule += valeurs::texte_de(e, "matricule") == matricule ? 1 : 0;
    EXPECT_EQ(meme_matricule, 1);
    // The page closed, the screen's search finds the four.
    QTest::mouseClick(page->bouton_fermer, Qt::LeftButton);
    ASSERT_TRUE(p.eleves->isVisible());
    EXPECT_EQ(cherches(*p.eleves, u("Zongo")),
              (QStringList{u("Awa Zongo"), u("Binta Zongo"), u("Chaka Zongo"), u("Dramane Zongo")}));
}

// Without network the lines are kept on this workstation and shown at once; the replay of the
// queue, once the network is back, sends each of them once.
TEST(Instance, sans_reseau_garde_sur_ce_poste_puis_la_file_rejouee) {
    PosteImport p;
    // The network down: the list's client toward a server that never answers (no person can).
    p.eleves->client = &p.hors;
    Rangees r{ENTETES};
    r << p.nouveau("Ouédraogo", "Awa", 6) << p.nouveau("Ouédraogo", "Binta", 7)
      << p.nouveau("Ouédraogo", "Chaka", 8, "M");
    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr);
    PosteImport::choisir(page, p.ecrire(u("eleves.xlsx"), r));
    ASSERT_EQ(page->bouton_importer->text(), u("Importer 3 lignes"));
    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);

    const QString phrase =
        u("0 créé · 3 à envoyer — sans réseau : gardé sur ce poste, envoyé au retour de la connexion");
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : ") + phrase + u("."));
    EXPECT_EQ(p.eleves->bandeau->texte(), u("Import : ") + phrase + u("."));
    EXPECT_FALSE(page->bouton_renvoyer->isVisible());
    const tableur::Tableau lu = p.rapport(page, u("rapport-import.xlsx"));
    ASSERT_EQ(lu.lignes.size(), 3);
    for (const auto& [numero, valeurs_ligne] : lu.lignes) {
        EXPECT_EQ(tableur::texte(valeurs_ligne.value(1)), u("À envoyer")) << numero;
        EXPECT_EQ(tableur::texte(valeurs_ligne.value(2)), u("Gardé sur ce poste")) << numero;
    }
    // In the queue in the order of the file, in the mirror as local rows.
    const std::vector<attente::Operation> attente = p.file.file();
    ASSERT_EQ(attente.size(), 3u);
    for (const attente::Operation& o : attente) EXPECT_EQ(o.methode, u("POST"));
    int locales = 0;
    for (const Json& e : p.banc.miroir->lister(u("eleves"), p.hors.ecole))
        if (valeurs::texte_de(e, "nom") == u("Ouédraogo")) {
            ++locales;
            EXPECT_TRUE(e.value("_local", false));
            EXPECT_EQ(valeurs::texte_de(e, "classe_nom"), p.classe);
        }
    EXPECT_EQ(locales, 3);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(cherches(*p.eleves, u("draogo")),
              (QStringList{u("Awa Ouédraogo"), u("Binta Ouédraogo"), u("Chaka Ouédraogo")}));
    EXPECT_EQ(combien(du_serveur(), u("Ouédraogo"), u("Awa")), 0);

    // The network back: the everyday synchronisation replays the queue, then pulls; twice.
    for (int fois = 0; fois < 2; ++fois) {
        const synchro::Rapport rapport = synchro::synchroniser(p.client, p.file, *p.banc.miroir, TIREES);
        EXPECT_FALSE(rapport.hors_ligne);
    }
    EXPECT_EQ(p.file.nombre(), 0);
    const std::vector<Json> serveur = du_serveur();
    for (const char* prenom : {"Awa", "Binta", "Chaka"})
        EXPECT_EQ(combien(serveur, u("Ouédraogo"), u(prenom)), 1) << prenom;
    for (const Json& e : p.banc.miroir->lister(u("eleves"), p.client.ecole))
        if (valeurs::texte_de(e, "nom") == u("Ouédraogo")) {
            EXPECT_FALSE(e.value("_local", false));
        }
}

// The server failing: the three lines to send again, « Renvoyer les 3 lignes »; the server back,
// one click sends them, each created once, and the balance says so.
TEST(Instance, le_serveur_en_panne_puis_renvoyer_les_lignes) {
    PosteImport p;
    Rangees r{ENTETES};
    r << p.nouveau("Sawadogo", "Awa", 9) << p.nouveau("Sawadogo", "Binta", 10)
      << p.nouveau("Sawadogo", "Chaka", 11, "M");
    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr);
    PosteImport::choisir(page, p.ecrire(u("eleves.xlsx"), r));
    demo().poser_pannes(0, 1.0, 0);
    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    demo().poser_pannes(0, 0, 0);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 0 créé · 3 à renvoyer."));
    EXPECT_EQ(page->bandeau->ton, u("alerte"));
    ASSERT_TRUE(page->bouton_renvoyer->isVisible());
    EXPECT_EQ(page->bouton_renvoyer->text(), u("Renvoyer les 3 lignes"));
    EXPECT_EQ(p.file.nombre(), 0);
    const tableur::Tableau avant = p.rapport(page, u("rapport-panne.xlsx"));
    ASSERT_EQ(avant.lignes.size(), 3);
    for (const auto& [numero, valeurs_ligne] : avant.lignes)
        EXPECT_EQ(tableur::texte(valeurs_ligne.value(1)), u("À renvoyer")) << numero;
    EXPECT_EQ(combien(du_serveur(), u("Sawadogo"), u("Awa")), 0);

    QTest::mouseClick(page->bouton_renvoyer, Qt::LeftButton);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 3 créés."));
    EXPECT_EQ(page->bandeau->ton, u("info"));
    EXPECT_FALSE(page->bouton_renvoyer->isVisible());
    EXPECT_EQ(p.eleves->bandeau->texte(), u("Import : 3 créés."));
    const std::vector<Json> serveur = du_serveur();
    for (const char* prenom : {"Awa", "Binta", "Chaka"})
        EXPECT_EQ(combien(serveur, u("Sawadogo"), u(prenom)), 1) << prenom;
    const tableur::Tableau apres = p.rapport(page, u("rapport-renvoi.xlsx"));
    ASSERT_EQ(apres.lignes.size(), 3);
    for (const auto& [numero, valeurs_ligne] : apres.lignes)
        EXPECT_EQ(tableur::texte(valeurs_ligne.value(1)), u("Créé")) << numero;
    QTest::keyClick(page, Qt::Key_Escape);
}

// At 1024 × 600 every control of the page comes in its order under Tab, whole inside the
// window; the import goes from the keyboard alone; 1 250 lines read in French on the button.
TEST(Instance, a_1024_sur_600_tout_au_clavier) {
    PosteImport p({1024, 600});
    Rangees r{ENTETES};
    r << p.nouveau("Kaboré", "Awa", 12) << p.le_connu(QString()) << p.nouveau("Kaboré", "Binta", 13);
    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr);
    PosteImport::choisir(page, p.ecrire(u("eleves.xlsx"), r));
    ASSERT_TRUE(page->lecture.has_value());
    ASSERT_EQ(page->window(), p.espace);
    ASSERT_EQ(p.espace->size(), QSize(1024, 600));

    // The enrolment's day after the class: the demo's open year has begun.
    QList<QWidget*> attendus{page->choix_type,   page->bouton_fichier, page->choix_format,    page->choix_annee,
                             page->choix_classe, page->choix_date,     page->tableau_colonnes};
    for (QComboBox* c : page->choix_colonnes) attendus << c;
    attendus << page->choix_doublons << page->tableau << page->bouton_modele << page->bouton_fermer
             << page->bouton_importer;
    const QRect fenetre = p.espace->rect();
    const auto ou = [&](QWidget* w) { return QRect(w->mapTo(p.espace, QPoint(0, 0)), w->size()); };
    const auto dedans = [&](QWidget* w) { return fenetre.contains(ou(w)); };
    // At rest, before anything scrolls: the body is no wider than the window (it scrolls
    // only up and down).
    QApplication::processEvents();
    for (QWidget* w : attendus)
        EXPECT_TRUE(ou(w).left() >= 0 && ou(w).right() <= fenetre.right())
            << w->objectName().toStdString() << " at " << ou(w).x() << " width " << w->width();
    // The menu opened beside it by its button, and folded again: the page's own controls still
    // fit, its choosers giving way (the column table scrolls sideways to its « Devient » lists).
    int ouvert = 0;
    for (int fois = 0; fois < 2; ++fois) {
        QTest::mouseClick(p.espace->bouton_repli, Qt::LeftButton);
        QApplication::processEvents();
        if (p.espace->est_replie()) continue;
        ++ouvert;
        for (QWidget* w : attendus) {
            if (page->choix_colonnes.contains(qobject_cast<QComboBox*>(w))) continue;
            EXPECT_TRUE(ou(w).left() >= 0 && ou(w).right() <= fenetre.right())
                << "menu open: " << w->objectName().toStdString() << " at " << ou(w).x() << " width " << w->width();
        }
    }
    EXPECT_EQ(ouvert, 1);

    page->choix_type->setFocus();
    QApplication::processEvents();
    QList<QWidget*> vus{QApplication::focusWidget()};
    for (int k = 1; k < attendus.size(); ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        vus << QApplication::focusWidget();
    }
    for (int k = 0; k < attendus.size(); ++k) {
        QWidget* w = vus.value(k);
        ASSERT_EQ(w, attendus[k]) << k << " " << (w ? w->objectName().toStdString() : "none") << " instead of "
                                  << attendus[k]->objectName().toStdString();
    }
    // Each one, when it has the keyboard, is seen whole, the body scrolled to it; a table taller
    // than what is left of the window, its current cell.
    page->choix_type->setFocus();
    for (int k = 0; k < attendus.size(); ++k) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_EQ(w, attendus[k]);
        EXPECT_TRUE(w->isVisible()) << k;
        const QRect vu = w->visibleRegion().boundingRect();
        EXPECT_TRUE(fenetre.contains(QRect(w->mapTo(p.espace, vu.topLeft()), vu.size())))
            << k << " " << w->objectName().toStdString();
        if (auto* t = qobject_cast<QTableView*>(w)) {
            ASSERT_GT(t->model()->rowCount(), 0);
            const QModelIndex courante = t->currentIndex().isValid() ? t->currentIndex() : t->model()->index(0, 0);
            const QRect cellule(t->viewport()->mapTo(t, t->visualRect(courante).topLeft()),
                                t->visualRect(courante).size());
            EXPECT_TRUE(vu.contains(cellule)) << k << " " << w->objectName().toStdString();
        } else {
            EXPECT_TRUE(dedans(w)) << k << " " << w->objectName().toStdString();
            EXPECT_EQ(vu, w->rect()) << k << " " << w->objectName().toStdString();
        }
        if (k + 1 < attendus.size()) {
            QTest::keyClick(w, Qt::Key_Tab);
            QApplication::processEvents();
        }
    }

    // Space on « Importer »: the run, its balance.
    ASSERT_EQ(QApplication::focusWidget(), page->bouton_importer);
    // The button counts what leaves: two creations, the duplicate ignored.
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 2 lignes"));
    QTest::keyClick(page->bouton_importer, Qt::Key_Space);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 2 créés · 1 ignoré."));
    const std::vector<Json> serveur = du_serveur();
    EXPECT_EQ(combien(serveur, u("Kaboré"), u("Awa")), 1);
    EXPECT_EQ(combien(serveur, u("Kaboré"), u("Binta")), 1);

    // 1 250 new pupils: the count with its narrow no-break space.
    Rangees beaucoup{ENTETES};
    for (int i = 0; i < 1250; ++i)
        beaucoup << QList<tableur::Valeur>{
            tableur::Valeur(), u("Compaoré"),    u("Élève") + QString::number(i), u("F"), QDate(2013, 1, 1).addDays(i),
            p.classe,          tableur::Valeur()};
    PosteImport::choisir(page, p.ecrire(u("beaucoup.xlsx"), beaucoup));
    QApplication::processEvents();
    EXPECT_EQ(page->bouton_importer->text(), u("Importer 1\u202F250 lignes"));
    EXPECT_EQ(page->bouton_importer->text(), u("Importer ") + compte_fr::entier(1250) + u(" lignes"));
    EXPECT_TRUE(page->resume->text().startsWith(u("1\u202F250 lignes lues · 1\u202F250 à créer")))
        << page->resume->text().toStdString();
    EXPECT_TRUE(dedans(page->bouton_importer));
    EXPECT_TRUE(dedans(page->resume));
    EXPECT_GE(page->bouton_importer->width(), page->bouton_importer->sizeHint().width());
    QTest::keyClick(page, Qt::Key_Escape);
}

// The picture of the page on the demo school: new pupils, a certain and a probable duplicate
// with their decision cells, one line in error. The new pupils bear a name no other case of this
// program imports, so that it reads the same after them.
TEST(Instance, l_image_de_la_page_sur_l_ecole_de_demonstration) {
    soutien::ThemePose pose(u("clair"));
    PosteImport p({1366, 768}, true);
    // A pupil the file gives without matricule: known by name and birth date only.
    Json autre;
    for (const Json& e : p.banc.miroir->lister(u("eleves"), p.client.ecole, Json(), u("-nom")))
        if (valeurs::texte_de(e, "id") != valeurs::texte_de(p.connu, "id") &&
            !valeurs::texte_de(e, "date_naissance").isEmpty()) {
            autre = e;
            break;
        }
    ASSERT_TRUE(autre.is_object());
    Rangees r{ENTETES};
    r << p.nouveau("Zida", "Awa", 2) << p.le_connu(u("Secteur 15, rue 15.32")) << p.nouveau("Zida", "Binta", 3);
    r << QList<tableur::Valeur>{tableur::Valeur(),
                                valeurs::texte_de(autre, "nom"),
                                valeurs::texte_de(autre, "prenom"),
                                valeurs::texte_de(autre, "sexe"),
                                QDate::fromString(valeurs::texte_de(autre, "date_naissance"), Qt::ISODate),
                                p.classe,
                                tableur::Valeur()};
    r << QList<tableur::Valeur>{tableur::Valeur(), u("Zida"), u("Dramane"),     tableur::Valeur(),
                                QDate(2014, 3, 5), p.classe,  tableur::Valeur()};
    for (const char* prenom : {"Chaka", "Fanta", "Issa", "Mariam", "Oumar", "Salif"})
        r << p.nouveau("Zida", prenom, 4 + static_cast<int>(r.size()));
    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr);
    PosteImport::choisir(page, p.ecrire(u("eleves-rentree.xlsx"), r));
    ASSERT_TRUE(page->lecture.has_value());
    EXPECT_EQ(page->decisions.size(), 2);
    EXPECT_EQ(etat(page->tableau, 5), u("Déjà là"));
    EXPECT_EQ(etat(page->tableau, 6), u("Erreur"));
    decider(page->tableau, 3, 1);
    page->tableau->clearSelection();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.espace));
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    // The picture's status bar says the local copy complete.
    EXPECT_FALSE(p.espace->barre->texte().contains(widgets::BarreEtat::COPIE_INCOMPLETE, Qt::CaseInsensitive))
        << p.espace->barre->texte().toStdString();
    const QImage image = p.espace->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(1366, 768));
    soutien::DossierTemporaire temporaire;
    const QString demande = qEnvironmentVariable("MIREVO_CAPTURE_IMPORT");
    const QString fichier = demande.isEmpty() ? temporaire.fichier(u("import-eleves.png")) : demande;
    EXPECT_TRUE(image.save(fichier, "PNG")) << fichier.toStdString();
    QTest::keyClick(page, Qt::Key_Escape);
}

// The family accounts the server builds from the guardians of imported pupils reach the families'
// list without the person asking for a synchronisation: two sisters whose mother is written with
// and without « Adja » and a boy whose mother's surname is in capitals, on numbers nobody holds.
TEST(Instance, les_familles_faites_par_le_serveur_viennent_d_elles_memes) {
    PosteImport p({1280, 800}, true);
    // Two numbers of the school's country that no family of the instance holds yet.
    QStringList tenus;
    {
        const QString jeton = demo().jeton();
        const auto r = demo().appeler(u("GET"), u("/ressources/parents/?taille=1000"), nullptr, jeton);
        ASSERT_EQ(r.statut, 200);
        for (const Json& f : valeurs::champ(r.json, "results"))
            tenus << valeurs::texte_de(f, "telephone").remove(QLatin1Char(' '));
    }
    QStringList numeros;
    for (int n = 65073100; numeros.size() < 2; ++n)
        if (!tenus.contains(u("+223") + QString::number(n))) numeros << QString::number(n);
    QList<tableur::Valeur> entetes = ENTETES;
    entetes << u("Prénom et nom du tuteur") << u("Téléphone du tuteur");
    Rangees r{entetes};
    const auto avec = [](QList<tableur::Valeur> ligne, const QString& tuteur, const QString& tel) {
        ligne << tuteur << tel;
        return ligne;
    };
    r << avec(p.nouveau("Diop", "Awa", 14), u("Adja Fatou DIOP"), numeros[0])
      << avec(p.nouveau("Diop", "Binta", 15), u("Fatou DIOP"), numeros[0])
      << avec(p.nouveau("Thiaw", "Chaka", 16, "M"), u("Aminata THIAW"), numeros[1]);
    page_import::PageImport* page = p.ouvrir_la_page();
    ASSERT_NE(page, nullptr);
    PosteImport::choisir(page, p.ecrire(u("eleves.xlsx"), r));
    ASSERT_EQ(page->bouton_importer->text(), u("Importer 3 lignes"));
    QTest::mouseClick(page->bouton_importer, Qt::LeftButton);
    EXPECT_EQ(page->bandeau->texte(), u("Import terminé : 3 créés."));
    QTest::mouseClick(page->bouton_fermer, Qt::LeftButton);

    // What the instance made of them: one account a number, named as the file wrote the surname.
    const QString jeton = demo().jeton();
    const auto lu = demo().appeler(u("GET"), u("/ressources/parents/?taille=1000"), nullptr, jeton);
    ASSERT_EQ(lu.statut, 200);
    QMap<QString, QString> attendus;  // number → « Prénom Nom » as the API holds it
    for (const Json& f : valeurs::champ(lu.json, "results")) {
        const QString tel = valeurs::texte_de(f, "telephone").remove(QLatin1Char(' '));
        for (const QString& n : numeros)
            if (tel == u("+223") + n) {
                EXPECT_FALSE(attendus.contains(n)) << "deux familles pour " << n.toStdString();
                attendus.insert(n, valeurs::texte_de(f, "prenom") + u(" ") + valeurs::texte_de(f, "nom"));
            }
    }
    EXPECT_EQ(attendus.value(numeros[0]), u("Fatou Diop"));
    EXPECT_EQ(attendus.value(numeros[1]), u("Aminata Thiaw"));

    // The families' list, opened from the menu, shows them once the copy caught up by itself.
    ressource::EcranRessource* familles = soutien::ouvrir_la_liste(*p.espace, u("parents"));
    ASSERT_NE(familles, nullptr);
    const auto montres = [&] {
        QMap<QString, QString> vus;
        for (const Json& l : familles->toutes) {
            const QString tel = valeurs::texte_de(l, "telephone").remove(QLatin1Char(' '));
            for (const QString& n : numeros)
                if (tel == u("+223") + n) vus.insert(n, valeurs::texte_de(l, "nom_complet"));
        }
        return vus;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return montres().size() == 2; }, 90000)) << montres().size();
    EXPECT_EQ(montres(), attendus);
}
