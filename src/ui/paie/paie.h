// "Ma paie": what the current month should pay, an estimate written beside its formula (validated
// hours × hourly rate), apart from the payslips the back office has closed, with their net and
// gross month by month; a payslip opens its line page (read without network) or its PDF. The
// payslips stay the server's JSON objects, read key by key with a default for each missing key.
#pragma once

#include "api/enseignant_notes.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/ecran.h"
#include "ui/kit/modale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QLabel;
class QPoint;
class QTableWidget;

namespace widgets {
class GrilleDeCartes;
class MenuContextuel;
}  // namespace widgets

namespace ui::paie {

// Month names, lower case: index 0 empty, 1 "janvier" to 12 "décembre".
extern const std::array<QString, 13> MOIS;
// The payslip table of the pay screen.
extern const QStringList COLONNES;
// The line table of a payslip page.
extern const QStringList COLONNES_BULLETIN;
// The lowest instance revision that serves the month's payroll preview.
inline constexpr int REVISION_APERCU = 38;
// The payroll preview's table.
extern const QStringList COLONNES_APERCU;

// An amount as a whole number (half to even) grouped by three with a plain space, no unit; "—"
// for what is not a number (null, a text that does not read, not-a-number, infinity).
QString _somme(const Json& valeur);
// A rate: blank for null, "" and "0"; otherwise the value's text form, "." made ",", then " %".
QString _taux(const Json& valeur);
// A value as text: a text unchanged, an integer in digits, another number in its shortest form
// with at least one decimal ("12.5", "7.0"); the empty text for anything else.
QString _forme_texte(const Json& valeur);
// Whether a JSON value is given: not absent, null, false, zero, "", [] or {}.
bool _donnee(const Json& objet, const char* cle);
// Hours as a person reads them: « 79 h 40 », « 3 h 05 », « 40 h » (minutes rounded to the nearest,
// half to even).
QString en_heures(double heures);
// The month of a payslip, 1 to 12, from a number or a text of digits (« 10 »); 0 for anything else.
int numero_du_mois(const Json& mois);

// The rows of a payslip page, seven texts each in the columns of COLONNES_BULLETIN: earnings,
// "Brut", the contributions and taxes in the payslip's order, "Net à payer". Never fails.
QList<QStringList> lignes_du_bulletin(const Json& fiche);

// A payslip line by line, as the back office's PDF lays it out, from the record alone.
class PageBulletin : public modale::Page {
    Q_OBJECT
public:
    static inline const QString SANS_LIGNES = QStringLiteral(
        "Cette fiche date d'avant les modèles de paie : son détail n'a pas été conservé. Le PDF du back-office le "
        "recalcule.");

    explicit PageBulletin(const Json& fiche, QWidget* parent = nullptr);

    const Json fiche;
    QTableWidget* tableau;
};

// What one month's payroll will cost, person by person, as the server computes it, and the
// generation of the month's payslips through the write road (queued without network). The
// generation is offered only for the period whose preview is on screen.
class PageApercuPaie : public modale::Page {
    Q_OBJECT
    friend struct essai::Acces<PageApercuPaie>;

public:
    static inline const QString HORS_LIGNE = QStringLiteral(
        "L'aperçu demande le réseau : c'est le serveur qui calcule la paie. Les fiches déjà générées se lisent dans "
        "la liste.");
    static inline const QString SANS_FILE = QStringLiteral("Aucune file sur ce poste : rien n'a été généré.");

    // `ecran`: the opener, whose client, write queue, mirror and reload the page uses.
    explicit PageApercuPaie(ecran::EcranMetier* ecran, QWidget* parent = nullptr);

    // The chosen period, month first.
    std::pair<int, int> periode() const;
    // Reads the preview of the chosen period and draws it.
    void charger();
    // F5 reads the preview again.
    bool relire_la_page() override {
        charger();
        return true;
    }
    // Generates the payslips of the period on screen.
    void generer();

    ecran::EcranMetier* const ecran;
    api::client::ClientApi* const client;
    Json apercu = Json::object();
    QComboBox* choix_mois;
    QSpinBox* choix_annee;
    widgets::GrilleDeCartes* chiffres;
    QTableWidget* tableau;
    QPushButton* bouton_generer;

private:
    void _dessiner();
    // "Générer" is offered when there is something to generate for the period last read.
    void _permettre();
    std::optional<std::pair<int, int>> lue_;
    long long a_generer_ = 0;

    // The table's right-click menu at `position` (viewport coordinates), opened; none when it
    // would hold no entry.
    widgets::MenuContextuel* _menu_de_l_apercu(const QPoint& position);
};

class EcranPaie : public ecran::EcranMetier {
    Q_OBJECT
    friend struct essai::Acces<EcranPaie>;

public:
    static inline const QString TITRE = QStringLiteral("Ma paie");
    static constexpr int LARGEUR_CARTE = 360;
    static inline const QStringList DROITS_PDF = {QStringLiteral("compta_resultats"), QStringLiteral("direction")};
    static inline const QList<std::pair<QString, QString>> TONS = {
        {QStringLiteral("paye"), QStringLiteral("ok")},
        {QStringLiteral("valide"), QStringLiteral("alerte")},
        {QStringLiteral("echoue"), QStringLiteral("erreur")}};
    static inline const QString SALARIE =
        QStringLiteral("Votre rémunération est mensuelle : elle ne dépend pas des heures comptées ici.");
    static inline const QString BULLETINS = QStringLiteral("Bulletins arrêtés");
    static inline const QString AUCUN_BULLETIN = QStringLiteral("Aucun bulletin arrêté pour l'instant");

    EcranPaie(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
              QWidget* parent = nullptr);

    bool pdf_permis() const;
    void voir_la_fiche();
    void voir_le_detail();
    bool executer_commande(const QString& commande) override;
    // Built and not shown; `position` in the table viewport's coordinates.
    widgets::MenuContextuel* menu_contextuel(const QPoint& position);

    QHBoxLayout* haut;
    QHBoxLayout* graphique;
    // The blocks that hold the estimate and the chart: on a short screen they go below the payslips.
    QWidget* zone_estimation;
    QWidget* zone_net;
    QLabel* titre_bulletins;
    QTableWidget* tableau;
    QList<Json> fiches;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _mois_courant();
    void _bulletins();
    void _dessiner_le_net(const QList<Json>& fiches_);

    // The estimate card's precision: the formula, the hours still pending, and that it is an estimate.
    static QString _explication(const api::enseignant::RecapHeures& recap);
    // The tone of a payslip status: TONS, else "neutre".
    static QString _ton(const QString& statut);
    // The period of a payslip: "mars 2026", 13 and the year, the year alone...
    static QString _periode(const Json& fiche);
};

}  // namespace ui::paie
