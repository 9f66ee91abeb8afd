// The school's trades other than teaching: three display functions, the skeleton of their list
// screens (a header whose subtitle says what the server sent and left out, a search the server
// answers, one table filled from one request, a double-click that opens the mirror record a row
// designates, a right-click menu) and, on it, the receipts screen. No screen checks a right: the
// server's menu already did. Their registry is in registre.h, which no screen includes.
#pragma once

#include "api/etablissement.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"
#include "ui/kit/tableau.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QComboBox;
class QLineEdit;
class QPoint;
class QTimer;

namespace widgets {
class MenuContextuel;
}

namespace ui::etablissement {

// --- Display functions -------------------------------------------------------------------------

// A small code table: rows whose first term is the code.
using Table = QList<QStringList>;

// The rest of the first row whose first term is `code`; `defaut` itself when none is.
QStringList choisir(const Table& table, const QString& code, const QStringList& defaut);
// An amount grouped by thousands with plain spaces ("1 250 000", "-45 000"); "—" for none.
QString somme(std::optional<long long> valeur);
// An amount of the figure screens followed by the currency of the moment: `somme` with plain
// spaces, one space, `monnaie::symbole()` read at each call ("1 250 000 F", "0 F"); "—" for none,
// since an amount that may not be read is not zero.
QString francs(std::optional<long long> valeur);
// The tone of a signed result: "erreur" below zero, "ok" at zero and above, "" (no tone) for none.
QString _ton_du_signe(std::optional<long long> valeur);
// An ISO date without time (2026-12-31, 20261231, 2026-W53-4, 2026W534) as "31 déc. 2026";
// any other text unchanged.
QString date_courte(const QString& iso);

// The payment mode written when a payment is recorded without the mirror's form.
inline const QString MODE_PAR_DEFAUT = QStringLiteral("especes");

// --- The receipt's PDF -------------------------------------------------------------------------

// Shows a PDF document (parent, client, data folder, path, title, account, the screen's mirror,
// which draws a receipt the instance cannot give); returns the sentence to show when none can be
// shown, the empty text when the viewer opened.
using OuvrirDocument =
    std::function<QString(QWidget* parent, api::client::ClientApi* client, const QString& dossier,
                          const QString& chemin, const QString& titre, const QString& compte, miroir::Miroir* miroir)>;
// The function the receipts go through (the document road: fetched, kept for offline, shown in
// the PDF viewer); `poser_ouvrir_document({})` puts that road back after a test's own.
const OuvrirDocument& ouvrir_document();
void poser_ouvrir_document(OuvrirDocument ouvrir);

// --- The list skeleton -------------------------------------------------------------------------

inline const QString NON_OUVRABLE = QStringLiteral(
    "Cette fiche s'ouvre depuis les données de l'école sur ce poste : elles ne sont pas encore là, ou votre rôle ne "
    "les lit pas.");

// What a list screen sets once for its class.
struct Reglages {
    QString titre{};
    QStringList colonnes{};
    QString vide = QStringLiteral("Rien à afficher.");
    QString vide_cherche = QStringLiteral("Aucun résultat pour cette recherche.");
    QString chercher{};  // placeholder of the search field; empty: no field
    int delai_frappe_ms = 250;
    QString unite = QStringLiteral("lignes");
    int etire = 0;
    QString ouvrir = QStringLiteral("Ouvrir");
};

// One cell: a plain text, or a cell that says more (a state, an amount, a code).
using Valeur = std::variant<QString, tableau::Cellule>;
// What a row opens: (mirror resource, identifier).
using Cible = std::optional<std::pair<QString, QString>>;

class EcranTableau : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranTableau>;

public:
    EcranTableau(Reglages reglages, api::client::ClientApi* client, const capacites::Capacites* capacites,
                 cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    const Reglages reglages;
    // The codes of every screen the workspace built; none until it says: everything opens.
    std::optional<QSet<QString>> ouvrables{};
    QLineEdit* champ = nullptr;
    QComboBox* filtre = nullptr;
    // The list, over the model of its rows' cells.
    tableau::Vue* tableau = nullptr;

    ecran::Demande demande() const override;
    QLineEdit* champ_de_recherche() const override { return champ; }
    bool veut_les_codes_ouvrables() const override { return true; }
    void poser_codes_ouvrables(const QSet<QString>& codes) override;

    // Whether the workspace has a screen for the mirror resource (always, while nothing is known).
    bool peut_ouvrir(const QString& ressource) const;
    // The double-click: asks the workspace to open what row `rang` designates.
    virtual void ouvrir_ligne(int rang);
    // "1000 lignes pour « ab » — 200 affichés, affinez la recherche"; "" without rows.
    QString compte_rendu(qsizetype affichees, long long total, const ecran::Demande& demande) const;
    // The right-click menu at `position` (table viewport coordinates), built and not shown.
    widgets::MenuContextuel* menu_contextuel(const QPoint& position);
    virtual int nombre_affichees() const = 0;

protected:
    // Builds the bar, the extra widgets and the table into the body: the last line of a
    // subclass's constructor, once its own hooks can answer.
    void monter();
    virtual QComboBox* fabriquer_filtre() { return nullptr; }
    virtual QList<QWidget*> entete_supplementaire() { return {}; }
    virtual Cible cible_de(int rang) const = 0;
    virtual void gestes_de(widgets::MenuContextuel* menu, int rang) = 0;
    // Puts a fetched answer on screen: the subtitle, then every row's cells.
    void montrer(const QString& phrase, const ecran::Demande& demande, const std::vector<std::vector<Valeur>>& lignes);
    // The pupil of an enrolment in the mirror; "" without mirror or enrolment.
    QString _eleve_de_l_inscription(const QString& inscription) const;

    void _ouvrir_la_choisie();
    void _sur_clic_droit(const QPoint& position);

private:
    QLineEdit* _fabriquer_champ();

    QTimer* _minuterie = nullptr;
};

// The skeleton for one kind of row: the subclass fetches rows and says how one reads.
template <class Ligne> class EcranListe : public EcranTableau {
public:
    using EcranTableau::EcranTableau;

    // The rows shown, in table order.
    std::vector<Ligne> affichees{};
    int nombre_affichees() const override { return static_cast<int>(affichees.size()); }

    // The rows for a demand and the subtitle; HorsLigne and ErreurApi go out of it.
    virtual std::pair<std::vector<Ligne>, QString> aller_chercher(const ecran::Demande& demande) = 0;
    virtual std::vector<Valeur> cellules(const Ligne& ligne) const = 0;
    virtual Cible cible(const Ligne&) const { return std::nullopt; }
    virtual void gestes_de_ligne(widgets::MenuContextuel*, int, const Ligne&) {}

protected:
    void peupler(const ecran::Demande& demande) override {
        auto [lignes, phrase] = aller_chercher(demande);
        std::vector<std::vector<Valeur>> cases;
        cases.reserve(lignes.size());
        for (const Ligne& l : lignes) cases.push_back(cellules(l));
        affichees = std::move(lignes);
        montrer(phrase, demande, cases);
    }
    Cible cible_de(int rang) const override { return cible(affichees[static_cast<std::size_t>(rang)]); }
    void gestes_de(widgets::MenuContextuel* menu, int rang) override {
        gestes_de_ligne(menu, rang, affichees[static_cast<std::size_t>(rang)]);
    }
};

// --- Receipts ----------------------------------------------------------------------------------

class EcranEncaissements : public EcranListe<api::etablissement::Encaissement> {
public:
    // State code -> tone.
    static const Table& TONS();
    static inline const QString TON_PAR_DEFAUT = QStringLiteral("alerte");

    EcranEncaissements(api::client::ClientApi* client, const capacites::Capacites* capacites,
                       cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    std::pair<std::vector<api::etablissement::Encaissement>, QString>
    aller_chercher(const ecran::Demande& demande) override;
    std::vector<Valeur> cellules(const api::etablissement::Encaissement& ligne) const override;
    Cible cible(const api::etablissement::Encaissement& ligne) const override;
    void gestes_de_ligne(widgets::MenuContextuel* menu, int rang,
                         const api::etablissement::Encaissement& ligne) override;
    // "pdf" on the first selected row, with a mirror: its receipt.
    bool executer_commande(const QString& commande) override;
    void voir_le_recu(const api::etablissement::Encaissement& ligne);
};

}  // namespace ui::etablissement
