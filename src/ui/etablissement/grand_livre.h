// The ledger screen: every account moved in a period with its debit, credit and balance, read
// from the mirror only (the journal and the chart of accounts as the last synchronisation brought
// them), so that it reads the same without network. A search on number or label, the period (a
// school year of the mirror or all of them) and a restriction to one class of the chart of
// accounts filter what was read without reading again; the chosen account's thread shows below
// the balances with its running balance; the balances export to CSV or PDF.
#pragma once

#include "ui/kit/acces.h"
#include "ui/kit/export.h"

#include "regles/compta/grand_livre.h"  // the ledger rules, beside this folder
#include "regles/series/series.h"
#include "socle/json.h"
#include "ui/kit/ecran.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace widgets {
class Carte;
class MenuContextuel;
}  // namespace widgets
namespace graphiques {
class Rangee;
}

namespace ui::grand_livre {

inline const QStringList COLONNES = {QStringLiteral("N°"), QStringLiteral("Intitulé"), QStringLiteral("Débit"),
                                     QStringLiteral("Crédit"), QStringLiteral("Solde")};
inline const QStringList COLONNES_FIL = {
    QStringLiteral("Date"),  QStringLiteral("Écriture"), QStringLiteral("Pièce"), QStringLiteral("Libellé"),
    QStringLiteral("Débit"), QStringLiteral("Crédit"),   QStringLiteral("Solde")};
// The most height of a chart of the overview.
inline constexpr int HAUTEUR = 240;

inline const QString TITRE = QStringLiteral("Grand livre");
inline const QString RIEN_EN_MEMOIRE = QStringLiteral("Le miroir n'est pas ouvert : synchronisez une première fois.");
inline const QString TOUTES_PERIODES = QStringLiteral("Toutes périodes");
inline const QString AUCUNE_ECRITURE = QStringLiteral("Aucune écriture sur cette période.");
inline const QString INDICE_CLASSE = QStringLiteral("Cliquer pour ne garder que cette classe de comptes");
inline const QString FILTRES_EXPORT = QStringLiteral("Tableur (*.csv);;PDF (*.pdf)");

// The screen's amount: to the whole unit (a half to the even one), thousands apart by a plain
// space, a minus in front of a negative whole, no symbol ("1 250 000", "-85 000", "0" for -0.40).
QString francs(const Decimal& valeur);

// The file-name stem of a text, as every export names its file.
using export_::export_nom;

class EcranGrandLivre : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranGrandLivre>;

public:
    EcranGrandLivre(api::client::ClientApi* client, const capacites::Capacites* capacites,
                    cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    QAbstractButton* bouton(page::Bouton quoi) const override;
    QLineEdit* champ_de_recherche() const override { return recherche; }

    // The menu of the balances table and of the thread table for a point of their viewport.
    widgets::MenuContextuel* menu_contextuel(const QPoint& position);
    widgets::MenuContextuel* menu_du_fil(const QPoint& position);
    // Exports the balances shown to a CSV or PDF file the person chooses.
    void exporter();

    // Le livre restreint aux comptes d'une classe du plan (« 5 »), ou à tous.
    void choisir_la_classe(const QString& classe);
    // Le fil du compte choisi, et le clavier avec lui.
    void voir_le_fil();

    std::vector<Json> ecritures;
    std::vector<Json> comptes;
    std::vector<Json> annees;
    std::vector<::grand_livre::SoldeCompte> soldes;
    std::vector<::grand_livre::Mouvement> fil;
    QString classe_choisie;
    widgets::Carte* carte_solde = nullptr;

    QLineEdit* recherche;
    QComboBox* choix_annee;
    QPushButton* bouton_classe;
    QPushButton* bouton_graphique;
    QPushButton* bouton_exporter;
    graphiques::Rangee* zone_graphiques;
    QBoxLayout* graphiques;
    QSplitter* partage;
    QTableWidget* tableau;
    QTableWidget* tableau_fil;
    QLabel* pied;

protected:
    void peupler(const ecran::Demande& demande) override;

    // The charts of the overview, one hook each: the chart widget to put in a card, or none (no
    // card, nothing to show). A click on a class bar calls `choisir_la_classe` with the class
    // digit; the account's thread waits for the curve chart and draws nothing yet.
    // The balances per class of the period's entries.
    virtual QWidget* _toile_des_classes(const std::vector<Json>& ecritures_de_la_periode);
    // The treasury of the chosen school year from its first month to its last, else of the twelve
    // months ending with the earlier of `fin` and today, on every entry.
    virtual QWidget* _toile_de_tresorerie(const std::vector<Json>& toutes, std::optional<QDate> fin);
    // The running balance of the chosen account's thread, day after day.
    virtual QWidget* _toile_du_solde(const std::vector<::grand_livre::Mouvement>& fil);

private:
    // The overview's figures, counted again only when the entries are read again, the period or
    // the day changes; the charts drawn from them stay while they hold.
    struct Apercu {
        std::optional<QDate> debut, fin;
        QDate jour;
        std::vector<Json> de_la_periode;
        std::optional<series::Donnees> classes, tresorerie;
        bool dessine = false;  // the charts of these figures are on screen
    };
    std::optional<Apercu> apercu_;
    // Over several schools, every entry read; `ecritures` then holds the chosen year's school's
    // (all of them for « Toutes les périodes »). Empty over one school.
    std::vector<Json> toutes_;
    std::optional<QString> ecole_cadree_;
    // `ecritures` made the entries of the chosen period's school.
    void _cadrer();

    // The bounds of the chosen period (none: open).
    ::grand_livre::Periode _periode() const;
    // The balances, subtitle and footer again from the rows held; the thread emptied, the
    // overview rebuilt.
    void _dessiner();
    // The overview: shown or hidden, rebuilt, one card put in its row.
    void _montrer_les_graphiques(bool visible);
    void _dessiner_les_graphiques();
    widgets::Carte* _poser(QWidget* toile, const QString& titre, int place);
    // Le solde du compte choisi, jour après jour — sa courbe à côté des deux autres.
    void _dessiner_le_solde_du_compte(const ::grand_livre::SoldeCompte& compte);
    // The thread of the topmost selected account.
    void _sur_compte();
};

}  // namespace ui::grand_livre
