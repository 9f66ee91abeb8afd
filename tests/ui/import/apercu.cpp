// CTest label: import_execution
// The preview of the import page and its run over a mirror of plain rows: the lines to look at
// first, at most 300 others, the decision of each duplicate taken from the keyboard, the run
// following those decisions or the choice made for all, « Annuler » between two lines, and the
// template and report workbooks written to disk or the failure said.
#include "ui/import/ecole.h"

#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_modele.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/tableau.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>

using namespace essai_import;

namespace {

// Two pupils the school knows: one by its register number, one by name and birth date only.
void connus(Ecole& ecole) {
    ecole.lignes[u("eleves")] = {Json{{"id", "k1"},
                                      {"nom", "Diallo"},
                                      {"prenom", "Moussa"},
                                      {"matricule", "M-001"},
                                      {"nom_complet", "Moussa Diallo"},
                                      {"classe_nom", "6e A"},
                                      {"date_naissance", "2013-05-02"},
                                      {"ecole", "e1"}},
                                 Json{{"id", "k2"},
                                      {"nom", "Ba"},
                                      {"prenom", "Fatou"},
                                      {"nom_complet", "Fatou Ba"},
                                      {"date_naissance", "2012-01-10"},
                                      {"ecole", "e1"}},
                                 Json{{"id", "k3"},
                                      {"nom", "Sy"},
                                      {"prenom", "Awa"},
                                      {"matricule", "M-002"},
                                      {"nom_complet", "Awa Sy"},
                                      {"ecole", "e1"}}};
}

using Rangees = QList<QList<tableur::Valeur>>;
const QList<tableur::Valeur> ENTETES = {u("Nom"),  u("Prénom"), u("Matricule"), u("Date de naissance"),
                                        u("Sexe"), u("Classe")};

// `n` new pupils, each of its own name, with a probable duplicate at file line 5, a certain one at
// line 50 and the register number of another pupil at line 290 (the header is file line 1).
Rangees fichier(int n) {
    Rangees r{ENTETES};
    for (int i = 0; i < n; ++i)
        r << QList<tableur::Valeur>{u("Sow"),
                                    u("Awa") + QString(QChar(u'a' + i % 26)) + QString::number(i),
                                    tableur::Valeur(),
                                    QDate(2014, 3, 12),
                                    u("F"),
                                    u("6e A")};
    r.insert(4, QList<tableur::Valeur>{u("Ba"), u("Fatou"), tableur::Valeur(), QDate(2012, 1, 10), u("F"), u("6e A")});
    r.insert(49, QList<tableur::Valeur>{u("Diallo"), u("Moussa"), u("M-001"), QDate(2013, 5, 2), u("M"), u("6e A")});
    r.insert(289, QList<tableur::Valeur>{u("Ndiaye"), u("Ali"), u("M-002"), QDate(2013, 9, 9), u("M"), u("6e A")});
    return r;
}

// One pupil the school does not know.
Rangees un_eleve_nouveau() {
    return {ENTETES, {u("Kane"), u("Ida"), tableur::Valeur(), QDate(2014, 1, 1), u("F"), u("6e A")}};
}

QString texte(const QTableWidget* t, int rang, int colonne) {
    const QTableWidgetItem* i = t->item(rang, colonne);
    return i ? i->text() : QString();
}

// Opens the decision of a shown line from the keyboard (the row clicked, then Space) and returns
// the list that came up.
QComboBox* ouvrir_la_decision(QTableWidget* t, int rang) {
    const QRect ou = t->visualRect(t->model()->index(rang, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ou.center());
    QTest::keyClick(t, Qt::Key_Space);
    QApplication::processEvents();
    return qobject_cast<QComboBox*>(QApplication::focusWidget());
}

// What the run hands to the writer, in order.
struct Ecritures {
    QList<importation::Ecriture> recues;
    std::function<void(int)> apres;  // told the count after each write
    importation::Ecrire fonction() {
        return [this](const importation::Ecriture& e) {
            recues << e;
            if (apres) apres(static_cast<int>(recues.size()));
            return importation::Reponse{};
        };
    }
};

struct PosteEcrivant {
    Ecole ecole;
    Ecritures ecritures;
    QPointer<page_import::PageImport> page;
    QTemporaryDir dossier;
    explicit PosteEcrivant(int largeur = 1280, int hauteur = 800) {
        connus(ecole);
        page = new page_import::PageImport({&importation::MoteurEleves::DESCRIPTEUR()}, ecole.connu,
                                           ecritures.fonction(), std::nullopt, u("a24"));
        page->resize(largeur, hauteur);
        page->show();
        QApplication::setActiveWindow(page);
    }
    ~PosteEcrivant() { delete page.data(); }
    void ouvrir(const Rangees& r) {
        const QString chemin = dossier.filePath(u("eleves.xlsx"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(classeur(r));
        f.close();
        // « Choisir le fichier… » clicked, the file taken in the dialog.
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        modale::GuichetTemporaire guichet(g);
        QTest::mouseClick(page->bouton_fichier, Qt::LeftButton);
        ASSERT_TRUE(page->lecture.has_value()) << page->bandeau->texte().toStdString();
    }
};

}  // namespace

TEST(Apercu, lignes_a_voir_d_abord_trois_cents_autres_et_decisions) {
    PosteEcrivant p;
    p.ouvrir(fichier(301));
    page_import::PageImport& page = *p.page;
    auto* t = page.tableau;

    // The three lines to look at, in file order, then 300 of the 301 lines without remark.
    ASSERT_EQ(t->rowCount(), 303);
    EXPECT_EQ(texte(t, 0, 0), u("5"));
    EXPECT_EQ(texte(t, 1, 0), u("50"));
    EXPECT_EQ(texte(t, 2, 0), u("290"));
    EXPECT_EQ(texte(t, 3, 0), u("2"));
    EXPECT_EQ(texte(t, 0, 2), u("Déjà là"));
    EXPECT_EQ(t->item(0, 2)->data(tableau::ROLE_TON).toString(), u("alerte"));
    EXPECT_EQ(texte(t, 2, 2), u("Erreur"));
    EXPECT_TRUE(texte(t, 2, 3).startsWith(u("Le matricule M-002 est celui de Awa Sy, pas de ")))
        << texte(t, 2, 3).toStdString();
    EXPECT_EQ(texte(t, 3, 2), u("À créer"));
    EXPECT_EQ(texte(t, 3, 3), u("—"));
    EXPECT_TRUE(texte(t, 0, 3).startsWith(u("Doublon probable : même nom et même date de naissance que Fatou Ba")))
        << texte(t, 0, 3).toStdString();
    // The numbers' header on the right, the others on the left.
    EXPECT_TRUE(t->horizontalHeaderItem(0)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(t->horizontalHeaderItem(1)->textAlignment() & Qt::AlignLeft);
    // One decision per duplicate, found by its file line; the error and the new lines have none.
    EXPECT_EQ(page.decisions.keys(), (QList<int>{5, 50}));
    EXPECT_EQ(texte(t, 1, page_import::COLONNE_DECISION), u("Ignorer"));
    EXPECT_TRUE(texte(t, 2, page_import::COLONNE_DECISION).isEmpty());

    EXPECT_EQ(page.resume->text(), u("304 lignes lues · 301 à créer · 2 déjà là · 1 en erreur · 1 lignes sans "
                                     "remarque non montrées"));
    // The button counts what the run will write: the new lines, not the duplicates it ignores
    // (both are ignored on the engine's proposal) nor the error.
    const auto a_ecrire = [&](const QString& pour_les_doublons) {
        int n = 0;
        for (const importation::LigneLue& l : page.lecture->lignes) {
            if (l.statut == importation::CREER) ++n;
            if (l.statut != importation::DOUBLON) continue;
            const QString decision = pour_les_doublons.isEmpty()
                                         ? page.decisions.value(l.numero)->data(page_import::ROLE_ACTION).toString()
                                         : pour_les_doublons;
            if (decision != importation::IGNORER) ++n;
        }
        return n;
    };
    EXPECT_EQ(a_ecrire({}), 301);
    EXPECT_EQ(page.bouton_importer->text(), page_import::texte_du_bouton(a_ecrire({})));
    EXPECT_TRUE(page.bouton_importer->isEnabled());
    EXPECT_TRUE(page.choix_doublons->isEnabled());
    EXPECT_EQ(page.bandeau->texte(), u("1 ligne en erreur ne partira pas ; les autres, oui. Corrigez le fichier et "
                                       "réimportez-le : ce qui sera déjà créé ne le sera pas deux fois."));
    EXPECT_EQ(page.bandeau->ton, u("alerte"));

    // A certain duplicate offers to ignore or update it; a probable one also to create anyway.
    QComboBox* certaine = ouvrir_la_decision(t, 1);
    ASSERT_NE(certaine, nullptr);
    EXPECT_EQ(Poste::libelles(certaine), (QStringList{u("Ignorer"), u("Mettre à jour")}));
    QTest::keyClick(certaine, Qt::Key_Down);
    QTest::keyClick(certaine, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(page.decisions.value(50)->data(page_import::ROLE_ACTION).toString(), u("mettre_a_jour"));
    EXPECT_EQ(texte(t, 1, page_import::COLONNE_DECISION), u("Mettre à jour"));
    // One duplicate now updated: the button counts it.
    EXPECT_EQ(a_ecrire({}), 302);
    EXPECT_EQ(page.bouton_importer->text(), page_import::texte_du_bouton(a_ecrire({})));
    QComboBox* probable = ouvrir_la_decision(t, 0);
    ASSERT_NE(probable, nullptr);
    EXPECT_EQ(Poste::libelles(probable), (QStringList{u("Ignorer"), u("Mettre à jour"), u("Créer quand même")}));
    QTest::keyClick(probable, Qt::Key_Escape);
    // A line without decision opens nothing.
    EXPECT_EQ(ouvrir_la_decision(t, 3), nullptr);
    // The choice for all the duplicates, from the keyboard: the button follows it.
    page.choix_doublons->setFocus(Qt::TabFocusReason);
    for (const QString& choix : {importation::METTRE_A_JOUR, importation::IGNORER, QString()}) {
        for (int touches = 0; touches < 6 && page.choix_doublons->currentData().toString() != choix; ++touches) {
            QTest::keyClick(page.choix_doublons, page.choix_doublons->currentIndex() + 1 < page.choix_doublons->count()
                                                     ? Qt::Key_Down
                                                     : Qt::Key_Home);
        }
        QApplication::processEvents();
        ASSERT_EQ(page.choix_doublons->currentData().toString(), choix);
        EXPECT_EQ(page.bouton_importer->text(), page_import::texte_du_bouton(a_ecrire(choix))) << choix.toStdString();
    }

    // Exactly 300 lines without remark: nothing said of lines not shown.
    p.ouvrir(fichier(300));
    EXPECT_EQ(page.tableau->rowCount(), 303);
    EXPECT_FALSE(page.resume->text().contains(u("non montrées"))) << page.resume->text().toStdString();
    // The box chosen before is gone with its drawing: the duplicate is back on the engine's proposal.
    EXPECT_EQ(page.decisions.value(50)->data(page_import::ROLE_ACTION).toString(), u("ignorer"));
}

TEST(Apercu, sans_remarque_ni_erreur_et_fichier_vide) {
    PosteEcrivant p;
    const Rangees r = un_eleve_nouveau();
    p.ouvrir(r);
    page_import::PageImport& page = *p.page;
    EXPECT_EQ(page.tableau->rowCount(), 1);
    EXPECT_EQ(page.bouton_importer->text(), u("Importer 1 ligne"));
    EXPECT_FALSE(page.choix_doublons->isEnabled());
    EXPECT_TRUE(page.bandeau->texte().isEmpty());
    EXPECT_TRUE(page.decisions.isEmpty());

    p.ouvrir(Rangees{ENTETES});
    EXPECT_EQ(page.tableau->rowCount(), 0);
    EXPECT_EQ(page.resume->text(), u("0 lignes lues · 0 à créer · 0 déjà là · 0 en erreur"));
    EXPECT_EQ(page.bouton_importer->text(), u("Importer 0 ligne"));
    EXPECT_FALSE(page.bouton_importer->isEnabled());
}

TEST(Apercu, comptes_et_phrases_en_francais) {
    struct Cas {
        int n;
        QString bouton, veil;
    };
    for (const Cas& c : std::vector<Cas>{{0, u("Importer 0 ligne"), u("Import de 0 ligne…")},
                                         {1, u("Importer 1 ligne"), u("Import de 1 ligne…")},
                                         {3, u("Importer 3 lignes"), u("Import de 3 lignes…")},
                                         {1250, u("Importer 1\u202F250 lignes"), u("Import de 1\u202F250 lignes…")}}) {
        EXPECT_EQ(page_import::texte_du_bouton(c.n), c.bouton) << c.n;
        EXPECT_EQ(page_import::texte_d_import(c.n), c.veil) << c.n;
    }
    EXPECT_TRUE(
        page_import::phrase_des_erreurs(1).startsWith(u("1 ligne en erreur ne partira pas ; les autres, oui.")));
    EXPECT_TRUE(page_import::phrase_des_erreurs(3).startsWith(
        u("3 lignes en erreur ne partiront pas ; les autres, oui. …").left(53)));
}

TEST(Execution, chaque_doublon_suit_sa_decision_ou_le_choix_pour_toutes) {
    PosteEcrivant p;
    Rangees r{ENTETES};
    r << QList<tableur::Valeur>{u("Ba"), u("Fatou"), tableur::Valeur(), QDate(2012, 1, 10), u("F"), u("6e A")};
    r << QList<tableur::Valeur>{u("Diallo"), u("Moussa"), u("M-001"), QDate(2013, 5, 2), u("M"), u("6e A")};
    r << QList<tableur::Valeur>{u("Kane"), u("Ida"), tableur::Valeur(), QDate(2014, 1, 1), u("F"), u("6e A")};
    p.ouvrir(r);
    page_import::PageImport& page = *p.page;
    Voiles voiles;
    QSignalSpy termine(&page, &page_import::PageImport::termine);

    // The probable duplicate created anyway, the certain one updated, from their boxes.
    QComboBox* probable = ouvrir_la_decision(page.tableau, 0);
    ASSERT_NE(probable, nullptr);
    QTest::keyClick(probable, Qt::Key_End);
    QTest::keyClick(probable, Qt::Key_Return);
    QComboBox* certaine = ouvrir_la_decision(page.tableau, 1);
    ASSERT_NE(certaine, nullptr);
    QTest::keyClick(certaine, Qt::Key_Down);
    QTest::keyClick(certaine, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(page.bouton_importer->text(), u("Importer 3 lignes"));
    QTest::mouseClick(page.bouton_importer, Qt::LeftButton);

    ASSERT_EQ(p.ecritures.recues.size(), 3);
    EXPECT_EQ(p.ecritures.recues[0].methode, u("POST"));
    EXPECT_EQ(p.ecritures.recues[1].methode, u("PATCH"));
    EXPECT_EQ(p.ecritures.recues[1].objet, u("k1"));
    EXPECT_EQ(p.ecritures.recues[2].methode, u("POST"));
    EXPECT_TRUE(voiles.textes.contains(u("Import de 3 lignes…"))) << voiles.textes.join(u(" | ")).toStdString();
    EXPECT_TRUE(voiles.textes.contains(u("Import… 0/3"))) << voiles.textes.join(u(" | ")).toStdString();
    EXPECT_EQ(page.bandeau->texte(), u("Import terminé : 2 créés · 1 mis à jour."));
    EXPECT_EQ(page.bandeau->ton, u("info"));
    EXPECT_FALSE(page.bouton_importer->isEnabled());
    EXPECT_TRUE(page.bouton_rapport->isEnabled());
    EXPECT_FALSE(page.bouton_renvoyer->isVisible());
    ASSERT_EQ(termine.count(), 1);
    EXPECT_EQ(termine.at(0).at(0).value<importation::Bilan>().crees, 2);

    // « Les ignorer toutes » wins over every box: a new reading, then the choice for all.
    p.ecritures.recues.clear();
    p.ouvrir(r);
    QComboBox* encore = ouvrir_la_decision(page.tableau, 1);
    ASSERT_NE(encore, nullptr);
    QTest::keyClick(encore, Qt::Key_Down);
    QTest::keyClick(encore, Qt::Key_Return);
    page.choix_doublons->setFocus();
    QTest::keyClick(page.choix_doublons, Qt::Key_Down);
    ASSERT_EQ(page.choix_doublons->currentData().toString(), u("ignorer"));
    QTest::mouseClick(page.bouton_importer, Qt::LeftButton);
    ASSERT_EQ(p.ecritures.recues.size(), 1);
    EXPECT_EQ(p.ecritures.recues[0].methode, u("POST"));
    EXPECT_EQ(page.bandeau->texte(), u("Import terminé : 1 créé · 2 ignorés."));
}

TEST(Execution, annuler_apres_la_ligne_40_sur_120_note_40_lignes) {
    PosteEcrivant p;
    Rangees r{ENTETES};
    for (int i = 0; i < 120; ++i)
        r << QList<tableur::Valeur>{
            u("Fall"), u("Ali") + QString::number(i), tableur::Valeur(), QDate(2014, 2, 2), u("M"), u("6e A")};
    p.ouvrir(r);
    page_import::PageImport& page = *p.page;
    QSignalSpy termine(&page, &page_import::PageImport::termine);
    // During the 40th line's write the person clicks « Annuler » on the veil: the line ends, the
    // next one does not start.
    bool vu = false;
    p.ecritures.apres = [&](int n) {
        if (n != 40) return;
        auto* annuler = page.window()->findChild<QPushButton*>(u("annuler_le_travail"));
        ASSERT_NE(annuler, nullptr);
        ASSERT_TRUE(annuler->isVisible());
        vu = true;
        QTest::mouseClick(annuler, Qt::LeftButton);
    };
    QTest::mouseClick(page.bouton_importer, Qt::LeftButton);
    EXPECT_TRUE(vu);
    EXPECT_EQ(p.ecritures.recues.size(), 40);
    ASSERT_TRUE(page.bilan.has_value());
    EXPECT_TRUE(page.bilan->interrompu);
    EXPECT_EQ(page.bilan->lignes.size(), 40);
    EXPECT_EQ(page.bilan->crees, 40);
    EXPECT_EQ(page.bandeau->texte(), u("Import interrompu : 40 créés."));
    EXPECT_EQ(page.bandeau->ton, u("alerte"));
    EXPECT_EQ(termine.count(), 1);
    // The veil is down and the page answers again.
    EXPECT_EQ(occupation::voile_courant(), nullptr);
    const auto* annuler = page.window()->findChild<QPushButton*>(u("annuler_le_travail"));
    EXPECT_TRUE(!annuler || !annuler->isVisible());
}

namespace {

// A ZIP archive with the times and dates of its entries (local headers and central directory)
// blanked: two archives written of the same parts a few seconds apart then read equal.
QByteArray sans_les_heures_du_zip(QByteArray octets) {
    for (qsizetype i = 0; i + 16 <= octets.size(); ++i) {
        if (octets[i] != 'P' || octets[i + 1] != 'K') continue;
        if (octets[i + 2] == '\x03' && octets[i + 3] == '\x04')
            octets.replace(i + 10, 4, QByteArray(4, '\0'));
        else if (octets[i + 2] == '\x01' && octets[i + 3] == '\x02')
            octets.replace(i + 12, 4, QByteArray(4, '\0'));
    }
    return octets;
}

}  // namespace

TEST(Execution, modele_et_rapport_sur_disque_ou_l_echec_dit) {
    PosteEcrivant p;
    const Rangees r = un_eleve_nouveau();
    p.ouvrir(r);
    page_import::PageImport& page = *p.page;
    QString reponse;
    QStringList demandes;
    modale::Guichet g;
    g.fichier_a_enregistrer = [&](QWidget*, const QString& titre, const QString& chemin, const QString& filtre) {
        demandes << titre + u(" | ") + chemin + u(" | ") + filtre;
        return reponse;
    };
    modale::GuichetTemporaire guichet(g);

    // Cancelled: nothing written, nothing said.
    QTest::mouseClick(page.bouton_modele, Qt::LeftButton);
    EXPECT_EQ(demandes, QStringList{u("Le modèle à remplir | modele-eleves.xlsx | Classeur Excel (*.xlsx)")});
    EXPECT_TRUE(page.bandeau->texte().isEmpty());

    // Written over an existing file, the template of the kind with the classes of the year.
    reponse = p.dossier.filePath(u("modele.xlsx"));
    {
        QFile ancien(reponse);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.write("ancien");
    }
    QTest::mouseClick(page.bouton_modele, Qt::LeftButton);
    EXPECT_EQ(page.bandeau->texte(), u("Modèle enregistré : modele.xlsx"));
    EXPECT_EQ(page.bandeau->ton, u("info"));
    QFile modele(reponse);
    ASSERT_TRUE(modele.open(QIODevice::ReadOnly));
    // The same workbook, but for the time each of its parts was written at (two-second steps).
    const QByteArray attendus =
        tableur::modele_xlsx(tableur::ELEVES(), importation::listes_du_modele(*p.ecole.connu, u("a24")));
    EXPECT_EQ(sans_les_heures_du_zip(modele.readAll()), sans_les_heures_du_zip(attendus));

    // A folder that cannot exist: the failure is said, never "enregistré", and no file appears.
    QFile bloc(p.dossier.filePath(u("fichier")));
    ASSERT_TRUE(bloc.open(QIODevice::WriteOnly));
    bloc.close();
    reponse = p.dossier.filePath(u("fichier/modele.xlsx"));
    QTest::mouseClick(page.bouton_modele, Qt::LeftButton);
    EXPECT_TRUE(page.bandeau->texte().startsWith(u("Impossible d'écrire modele.xlsx : ")))
        << page.bandeau->texte().toStdString();
    EXPECT_EQ(page.bandeau->ton, u("erreur"));

    // The report: only after a run, then written and said; its failure said the same way.
    EXPECT_FALSE(page.bouton_rapport->isEnabled());
    QTest::mouseClick(page.bouton_importer, Qt::LeftButton);
    ASSERT_TRUE(page.bouton_rapport->isEnabled());
    reponse = p.dossier.filePath(u("rapport.xlsx"));
    QTest::mouseClick(page.bouton_rapport, Qt::LeftButton);
    EXPECT_EQ(demandes.last(), u("Le rapport de l'import | rapport-import.xlsx | Classeur Excel (*.xlsx)"));
    EXPECT_EQ(page.bandeau->texte(), u("Rapport enregistré : rapport.xlsx"));
    QFile rapport(reponse);
    ASSERT_TRUE(rapport.open(QIODevice::ReadOnly));
    EXPECT_EQ(sans_les_heures_du_zip(rapport.readAll()), sans_les_heures_du_zip(page.bilan->xlsx()));
    reponse = p.dossier.filePath(u("fichier/rapport.xlsx"));
    QTest::mouseClick(page.bouton_rapport, Qt::LeftButton);
    EXPECT_TRUE(page.bandeau->texte().startsWith(u("Impossible d'écrire rapport.xlsx : ")))
        << page.bandeau->texte().toStdString();
    // A new file forgets the report.
    p.ouvrir(r);
    EXPECT_FALSE(page.bouton_rapport->isEnabled());
}
