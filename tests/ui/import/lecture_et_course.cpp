// CTest label: import_suite
// The import page with a school's own heavy and hostile files: a CSV of one 49 MB line parsed
// beside the window under the veil, then refused with its sentence while the window kept painting;
// Escape typed during a run, in a window whose own Escape closes pages, cancels between two lines
// and leaves the page open; the report of that run holds every line of the file; a pupil without
// birth date is in error in the preview already.
#include "ui/import/ecole.h"

#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "socle/compte_fr.h"
#include "soutien/theme_pose.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"

#include <QAbstractItemView>
#include <QDate>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTimer>

#include <functional>

using namespace essai_import;

namespace {

using Rangees = QList<QList<tableur::Valeur>>;
const QList<tableur::Valeur> ENTETES = {u("Nom"),  u("Prénom"), u("Matricule"), u("Date de naissance"),
                                        u("Sexe"), u("Classe")};

// A window that holds pages as the workspace does, with the workspace's own Escape: the page in
// view is closed by it.
class Espace : public QWidget, public modale::Navigateur {
public:
    QStackedLayout* pile = new QStackedLayout(this);
    int echappes = 0;  // the times its Escape closed a page
    Espace() {
        auto* echap = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(echap, &QShortcut::activated, this, [this] {
            ++echappes;
            if (auto* page = qobject_cast<modale::Page*>(pile->currentWidget())) page->reject();
        });
    }
    void empiler(modale::Page* page) override {
        pile->addWidget(page);
        pile->setCurrentWidget(page);
    }
    void retirer_la_page(modale::Page* page) override {
        pile->removeWidget(page);
        page->hide();
    }
};

// The pupils' page of the plain school in that window, its writes taken by the test.
struct PosteDeCourse {
    Ecole ecole;
    Espace espace;
    QList<importation::Ecriture> recues;
    std::function<void(int)> apres;  // told the count after each write
    QPointer<page_import::PageImport> page;
    QTemporaryDir dossier;

    // `avant` fills the school's rows before the page first reads them.
    explicit PosteDeCourse(const std::function<void(Ecole&)>& avant = {}) {
        if (avant) avant(ecole);
        page = new page_import::PageImport(
            {&importation::MoteurEleves::DESCRIPTEUR()}, ecole.connu,
            [this](const importation::Ecriture& e) {
                recues << e;
                if (apres) apres(static_cast<int>(recues.size()));
                return importation::Reponse{};
            },
            std::nullopt, u("a24"));
        espace.resize(1280, 800);
        espace.empiler(page);
        espace.show();
        QApplication::setActiveWindow(&espace);
    }
    ~PosteDeCourse() { delete page.data(); }

    // The file written under the test's folder, then chosen in the page's file dialog.
    void prendre_le_fichier(const QString& nom, const QByteArray& octets) {
        const QString chemin = dossier.filePath(nom);
        {
            QFile f(chemin);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(octets);
        }
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_fichier, Qt::LeftButton);
    }
    // The report saved through the page's save dialog, read back by the workstation's reader.
    tableur::Tableau rapport() {
        const QString chemin = dossier.filePath(u("rapport-import.xlsx"));
        modale::Guichet g;
        g.fichier_a_enregistrer = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_rapport, Qt::LeftButton);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return tableur::lire(u("rapport-import.xlsx"), f.readAll());
    }
};

QString etat(const QTableWidget* t, int numero, int colonne = 2) {
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == QString::number(numero))
            return t->item(r, colonne) ? t->item(r, colonne)->text() : QString();
    return {};
}

}  // namespace

TEST(ImportSuite, un_csv_d_une_ligne_de_49_mo_refuse_avec_sa_phrase_la_fenetre_vivante) {
    PosteDeCourse p;
    // 49 MB of short fields and not one line end: no list of pupils.
    const QByteArray octets = QByteArray("Nom;").repeated(49 * 1000 * 1000 / 4);
    ASSERT_GT(octets.size(), page_import::OCTETS_EN_PLACE);
    ASSERT_LE(octets.size(), page_import::OCTETS_MAX);

    // While the file is parsed, the window thread turns: a timer of the window beats, the veil is
    // up with its « Annuler ».
    int battements = 0;
    bool annuler_vu = false;
    QStringList voiles;
    QTimer battement;
    battement.setInterval(5);
    QObject::connect(&battement, &QTimer::timeout, [&] {
        occupation::Voile* voile = occupation::voile_courant();
        if (!voile) return;
        ++battements;
        if (!voiles.contains(voile->texte)) voiles << voile->texte;
        const auto* annuler = voile->findChild<QPushButton*>(u("annuler_le_travail"));
        annuler_vu = annuler_vu || (annuler && annuler->isVisible());
    });
    battement.start();
    p.prendre_le_fichier(u("eleves.csv"), octets);
    battement.stop();

    EXPECT_EQ(p.page->bandeau->texte(), u("Le fichier CSV est mal formé : la ligne 1 dépasse ") +
                                            compte_fr::entier(tableur::LIGNE_CSV_MAX) + u(" caractères."));
    EXPECT_EQ(p.page->bandeau->ton, u("erreur"));
    EXPECT_GT(battements, 0);
    EXPECT_TRUE(annuler_vu);
    EXPECT_EQ(voiles, QStringList{u("Ouverture de eleves.csv…")});
    EXPECT_FALSE(p.page->lecture.has_value());
    EXPECT_FALSE(p.page->bouton_importer->isEnabled());
    EXPECT_EQ(occupation::voile_courant(), nullptr);

    // The same weight in lines the reader takes: read beside the window too, then analysed.
    QByteArray csv = "Nom;Prénom;Matricule;Date de naissance;Sexe;Classe\n";
    for (int i = 0; i < 8000; ++i)
        csv += "Sow;Awa" + QByteArray::number(i) + ";;12/03/2014;F;6e A;" + QByteArray(30, ' ') + "\n";
    ASSERT_GT(csv.size(), page_import::OCTETS_EN_PLACE);
    voiles.clear();
    battement.start();
    p.prendre_le_fichier(u("grand.csv"), csv);
    battement.stop();
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    EXPECT_EQ(p.page->lecture->lignes.size(), 8000);
    EXPECT_TRUE(voiles.contains(u("Ouverture de grand.csv…"))) << voiles.join(u(" | ")).toStdString();
}

TEST(ImportSuite, echap_annule_la_course_entre_deux_lignes_et_le_rapport_tient_toutes_les_lignes) {
    PosteDeCourse p;
    Rangees r{ENTETES};
    for (int i = 0; i < 120; ++i)
        r << QList<tableur::Valeur>{
            u("Fall"), u("Ali") + QString::number(i), tableur::Valeur(), QDate(2014, 2, 2), u("M"), u("6e A")};
    p.prendre_le_fichier(u("eleves.xlsx"), classeur(r));
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    ASSERT_EQ(p.page->bouton_importer->text(), u("Importer 120 lignes"));
    QSignalSpy termine(p.page.data(), &page_import::PageImport::termine);

    // During the 40th line's write the person types Escape, at whatever has the keyboard.
    bool tape = false;
    p.apres = [&](int n) {
        if (n != 40) return;
        tape = true;
        QWidget* cible = QApplication::focusWidget() ? QApplication::focusWidget() : p.page.data();
        QTest::keyClick(cible, Qt::Key_Escape);
    };
    QTest::mouseClick(p.page->bouton_importer, Qt::LeftButton);
    ASSERT_TRUE(tape);
    EXPECT_EQ(p.recues.size(), 40);
    // The window's own Escape did not take the key: the page is still there, on its balance.
    EXPECT_EQ(p.espace.echappes, 0);
    ASSERT_FALSE(p.page->est_finie());
    EXPECT_TRUE(p.page->isVisible());
    ASSERT_TRUE(p.page->bilan.has_value());
    EXPECT_TRUE(p.page->bilan->interrompu);
    EXPECT_EQ(p.page->bandeau->texte(), u("Import interrompu : 40 créés."));
    EXPECT_EQ(termine.count(), 1);
    EXPECT_EQ(occupation::voile_courant(), nullptr);

    // The report: the 120 lines of the file in its order, the 80 not run « Non importée ».
    const tableur::Tableau lu = p.rapport();
    EXPECT_EQ(p.page->bandeau->texte(), u("Rapport enregistré : rapport-import.xlsx"));
    ASSERT_EQ(lu.lignes.size(), 120);
    const int prenom = static_cast<int>(lu.entetes.indexOf(u("Prénom")));
    ASSERT_GE(prenom, 0);
    for (int i = 0; i < 120; ++i) {
        const QList<tableur::Valeur>& l = lu.lignes[i].second;
        EXPECT_EQ(tableur::texte(l.value(0)), QString::number(i + 2)) << i;
        EXPECT_EQ(tableur::texte(l.value(1)), i < 40 ? u("Créé") : u("Non importée")) << i;
        EXPECT_EQ(tableur::texte(l.value(prenom)), u("Ali") + QString::number(i)) << i;
    }
    EXPECT_EQ(tableur::texte(lu.lignes[40].second.value(2)), u("Import annulé avant cette ligne."));

    // Outside a run, Escape is the window's again: it closes the page.
    QTest::keyClick(p.page->bouton_rapport, Qt::Key_Escape);
    EXPECT_EQ(p.espace.echappes, 1);
    EXPECT_TRUE(p.page->est_finie());
}

TEST(ImportSuite, sans_date_de_naissance_la_ligne_est_en_erreur_des_l_apercu) {
    PosteDeCourse p;
    const Rangees r{ENTETES,
                    {u("Kane"), u("Ida"), tableur::Valeur(), QDate(2014, 1, 1), u("F"), u("6e A")},
                    {u("Kane"), u("Issa"), tableur::Valeur(), tableur::Valeur(), u("M"), u("6e A")}};
    p.prendre_le_fichier(u("eleves.xlsx"), classeur(r));
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    auto* t = p.page->tableau;
    EXPECT_EQ(etat(t, 2), u("À créer"));
    EXPECT_EQ(etat(t, 3), u("Erreur"));
    EXPECT_EQ(etat(t, 3, 3), u("Date de naissance : obligatoire, et vide ici."));
    EXPECT_EQ(p.page->bouton_importer->text(), u("Importer 1 ligne"));
    EXPECT_TRUE(p.page->bandeau->texte().startsWith(u("1 ligne en erreur ne partira pas")))
        << p.page->bandeau->texte().toStdString();
}

TEST(ImportSuite, la_page_nomme_la_feuille_lue_et_passe_la_feuille_cachee) {
    PosteDeCourse p;
    tableur::FeuilleEcrite cachee;
    cachee.nom = u("Ancienne liste");
    cachee.lignes = {ENTETES, {u("Vieux"), u("Nom"), tableur::Valeur(), QDate(2001, 1, 1), u("M"), u("6e A")}};
    cachee.cachee = true;
    tableur::FeuilleEcrite eleves;
    eleves.nom = u("Élèves");
    eleves.lignes = {ENTETES, {u("Kane"), u("Ida"), tableur::Valeur(), QDate(2014, 1, 1), u("F"), u("6e A")}};
    p.prendre_le_fichier(u("eleves.xlsx"), tableur::ecrire_xlsx({cachee, eleves}));
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    EXPECT_TRUE(p.page->feuille_lue->isVisible());
    EXPECT_EQ(p.page->feuille_lue->text(), u("Feuille « Élèves »"));
    EXPECT_EQ(p.page->resume->text(), u("1 ligne lue · 1 à créer · 0 déjà là · 0 en erreur"));
    EXPECT_EQ(etat(p.page->tableau, 2, 1), u("Ida Kane"));

    // A file without sheets names none.
    p.prendre_le_fichier(u("eleves.csv"), "Nom;Prénom;Date de naissance;Sexe;Classe\nKane;Ida;01/01/2014;F;6e A\n");
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    EXPECT_FALSE(p.page->feuille_lue->isVisible());

    // After a run, each line says what became of it, and the same lines are not offered again.
    QTest::mouseClick(p.page->bouton_importer, Qt::LeftButton);
    ASSERT_EQ(p.recues.size(), 1);
    EXPECT_EQ(etat(p.page->tableau, 2), u("Créé"));
    EXPECT_FALSE(p.page->bouton_importer->isEnabled());
    EXPECT_EQ(p.page->bouton_importer->text(), u("Importer"));
    // Return goes to the page's focused button (the report's), whose file request is cancelled.
    modale::Guichet annule;
    annule.fichier_a_enregistrer = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    modale::GuichetTemporaire guichet(std::move(annule));
    QTest::keyClick(p.page->bouton_importer, Qt::Key_Return);
    EXPECT_EQ(p.recues.size(), 1);
}

TEST(ImportSuite, un_bouton_desactive_se_voit_desactive_quel_que_soit_son_role) {
    soutien::ThemePose pose(u("clair"));
    for (const QString& role : {u("principal"), u("discret"), u("danger")}) {
        QPushButton actif(u("Importer 3 lignes")), inactif(u("Importer 3 lignes"));
        for (QPushButton* b : {&actif, &inactif}) {
            b->setProperty("role", role);
            b->resize(160, 32);
            b->ensurePolished();
        }
        inactif.setEnabled(false);
        EXPECT_NE(actif.grab().toImage(), inactif.grab().toImage()) << role.toStdString();
    }
}

TEST(ImportSuite, une_panne_pendant_la_course_laisse_un_rapport_de_toutes_les_lignes) {
    PosteDeCourse p;
    Rangees r{ENTETES};
    for (int i = 0; i < 6; ++i)
        r << QList<tableur::Valeur>{
            u("Diop"), u("Awa") + QString::number(i), tableur::Valeur(), QDate(2014, 2, 2), u("F"), u("6e A")};
    p.prendre_le_fichier(u("eleves.xlsx"), classeur(r));
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    QSignalSpy termine(p.page.data(), &page_import::PageImport::termine);
    // The third write fails as a local store that no longer writes would (no person can do it).
    p.apres = [](int n) {
        if (n == 3) throw Erreur(u("Le miroir de ce poste ne s'écrit plus."));
    };
    QTest::mouseClick(p.page->bouton_importer, Qt::LeftButton);
    EXPECT_EQ(p.page->bandeau->texte(), u("Import interrompu : 2 créés. Le miroir de ce poste ne s'écrit plus."));
    EXPECT_EQ(p.page->bandeau->ton, u("alerte"));
    EXPECT_EQ(termine.count(), 1);
    EXPECT_EQ(etat(p.page->tableau, 3), u("Créé"));
    EXPECT_EQ(etat(p.page->tableau, 4), u("Non importée"));
    EXPECT_EQ(etat(p.page->tableau, 4, 3), u("Import arrêté sur cette ligne : le miroir de ce poste ne s'écrit plus."));
    EXPECT_EQ(etat(p.page->tableau, 7, 3), u("Import arrêté avant cette ligne."));
    const tableur::Tableau lu = p.rapport();
    ASSERT_EQ(lu.lignes.size(), 6);
    QStringList statuts;
    for (const auto& [numero, valeurs_ligne] : lu.lignes) statuts << tableur::texte(valeurs_ligne.value(1));
    EXPECT_EQ(statuts, (QStringList{u("Créé"), u("Créé"), u("Non importée"), u("Non importée"), u("Non importée"),
                                    u("Non importée")}));
}

TEST(ImportSuite, un_clic_sur_une_decision_la_deplie) {
    PosteDeCourse p([](Ecole& ecole) {
        ecole.lignes[u("eleves")] = {Json{{"id", "k1"},
                                          {"nom", "Diallo"},
                                          {"prenom", "Moussa"},
                                          {"matricule", "M-001"},
                                          {"nom_complet", "Moussa Diallo"},
                                          {"date_naissance", "2013-05-02"},
                                          {"ecole", "e1"}}};
    });
    const Rangees r{ENTETES, {u("Diallo"), u("Moussa"), u("M-001"), QDate(2013, 5, 2), u("M"), u("6e A")}};
    p.prendre_le_fichier(u("eleves.xlsx"), classeur(r));
    ASSERT_TRUE(p.page->lecture.has_value()) << p.page->bandeau->texte().toStdString();
    auto* t = p.page->tableau;
    ASSERT_EQ(etat(t, 2), u("Déjà là"));
    ASSERT_EQ(p.page->decisions.keys(), QList<int>{2});
    // One click on the cell: its list comes up unfolded.
    const QRect ou = t->visualRect(t->model()->index(0, page_import::COLONNE_DECISION));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ou.center());
    QApplication::processEvents();
    auto* liste = qobject_cast<QComboBox*>(t->indexWidget(t->model()->index(0, page_import::COLONNE_DECISION)));
    ASSERT_NE(liste, nullptr);
    EXPECT_TRUE(liste->view()->isVisible());
    // A choice in it is taken at once.
    QTest::keyClick(liste->view(), Qt::Key_Down);
    QTest::keyClick(liste->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(p.page->decisions.value(2)->data(page_import::ROLE_ACTION).toString(), u("mettre_a_jour"));
    EXPECT_EQ(p.page->decisions.value(2)->text(), u("Mettre à jour"));
}
