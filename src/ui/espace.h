// The workspace: three columns (the rail, the context panel, the work column with the breadcrumb
// bar over the stack of screens and pages) and the status bar. This file declares the registry of
// menu screens, the step of the navigation history, the workspace's constants and gesture tables,
// the context panel, the breadcrumb bar, the screen stack, and the workspace's breadcrumb path.
// The panel, the bar and the stack only draw and report by signals; the workspace decides.
#pragma once

#include "menu.h"
#include "ui/ecran.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace espace {

// ---- The registry of menu screens ----------------------------------------------------------

// Makes a menu screen from the API client, the capabilities and the read cache, without parent
// (the workspace puts it into its stack).
using Fabrique =
    std::function<ecran::EcranMetier*(api::client::ClientApi*, const capacites::Capacites*, cache::Cache*)>;

template <class E>
Fabrique fabrique() {
    return [](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<ecran::EcranMetier*>(new E(client, capacites, cache));
    };
}

// Menu codes with their factories, in registry order.
using Registre = QList<std::pair<QString, Fabrique>>;

// The workspace's own entries and the establishment screens, merged once: `propres` in order,
// then each entry of `etablissement` in its own order; a code held by both keeps its place among
// the own entries and takes the establishment's factory.
Registre fusionner(const Registre& propres, const Registre& etablissement);

// The registry: 24 codes, the 11 own ones then the 13 establishment ones. A screen whose module
// is not built yet is made as a placeholder that says so (EcranAVenir).
const Registre& ECRANS();
// The registry's codes, in order.
QStringList codes_du_registre();
// The factory of a code; nullptr for a code the registry does not hold.
const Fabrique* fabrique_de(const QString& code);

// Placeholder of a screen whose module is not on this workstation yet: its title, and one
// sentence in the body. It loads nothing and never fails.
class EcranAVenir : public ecran::EcranMetier {
    Q_OBJECT
public:
    static inline const QString PHRASE = QStringLiteral("Cet écran n'est pas encore disponible sur ce poste.");

    EcranAVenir(const QString& code, const QString& titre, api::client::ClientApi* client,
                const capacites::Capacites* capacites, cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    const QString code;

protected:
    void peupler(const ecran::Demande& demande) override;
};

// ---- The step of the history ---------------------------------------------------------------

// A menu screen (its widget and code) or a page opened over it (its widget, empty code). The
// widget is not owned; steps compare by the identity of their widget.
struct Etape {
    QPointer<QWidget> widget;
    QString code{};
};

// ---- Constants -----------------------------------------------------------------------------

inline constexpr int LARGEUR_VOLET = 230;
inline constexpr int LARGEUR_ETROITE = 960;
inline constexpr int ANTI_REBOND_SECONDES = 20;
inline constexpr int PERIODE_SYNCHRO_MS = 300000;
inline const QString TOUT_LE_PERIMETRE = QStringLiteral("Tout mon périmètre");

// ---- Gesture tables ------------------------------------------------------------------------

// Gesture word, then the names of the screen's button members that carry it, in order.
using TableDesGestes = QList<std::pair<QString, QStringList>>;
const TableDesGestes& BOUTONS_DES_GESTES();
// Gesture word, then the beginnings of button texts (without "&") that carry it, in order.
const TableDesGestes& LIBELLES_DES_GESTES();
// Gesture word, then the sentence the status bar says when nothing carried it.
const QList<std::pair<QString, QString>>& ABSENTS();

// ---- The context panel ---------------------------------------------------------------------

class Volet : public QFrame {
    Q_OBJECT
public:
    explicit Volet(QWidget* parent = nullptr);

    // Shows the group's label in capitals and its entries under the titles of their sections;
    // emits nothing and leaves no current row.
    void remplir(const menu::Groupe& groupe, const QList<menu::Entree>& entrees);
    // Makes the first row of that code the current one (which emits `ouvre` when it changed).
    void choisir(const QString& code);
    // The openable codes, in display order.
    QStringList codes() const;

    QLabel* titre;
    QListWidget* liste;
    // The code of each row of `liste`; empty for a section title.
    QStringList _codes;

Q_SIGNALS:
    void ouvre(const QString& code);

private:
    void _sur_ligne(int rang);
};

// ---- The breadcrumb bar --------------------------------------------------------------------

// One link of the path: its label and its rank in the history (-1: a landmark).
using Maillon = std::pair<QString, int>;

class FilAriane : public QFrame {
    Q_OBJECT
public:
    static constexpr int HAUTEUR = 38;

    explicit FilAriane(QWidget* parent = nullptr);

    // Enables the arrows and replaces the path. The old path's widgets are deleted later, never
    // at once: this runs inside the click of one of them.
    void poser(const QList<Maillon>& maillons, bool peut_reculer, bool peut_avancer);
    // The whole path as one text, links joined by " › ".
    QString texte() const;

    QPushButton* bouton_precedent;
    QPushButton* bouton_suivant;

Q_SIGNALS:
    void aller(int rang);
    void precedent();
    void suivant();

private:
    QPushButton* _fleche(const QString& texte, const QString& infobulle);

    QHBoxLayout* _h;
    QHBoxLayout* _chemin;
};

// ---- The stack of screens and pages --------------------------------------------------------

class PileDesEcrans : public QStackedWidget {
    Q_OBJECT
public:
    static constexpr int MARGE = 24;

    explicit PileDesEcrans(QWidget* parent = nullptr);

    // Makes `bouton` the widget floating at the bottom right, above every page.
    void poser_flottant(QWidget* bouton);

    QPointer<QWidget> flottant;

protected:
    void resizeEvent(QResizeEvent* evenement) override;

private:
    void _placer(int rang = 0);
};

// ---- The workspace -------------------------------------------------------------------------

// A rail group with its entries in panel order.
using GroupeEtEntrees = std::pair<menu::Groupe, QList<menu::Entree>>;

class Espace : public QWidget {
    Q_OBJECT
public:
    explicit Espace(QWidget* parent = nullptr);

    // The (group label, screen label) of a menu code: its panel entry, else its hidden entry
    // with the group of its parent resource; ("", code) for a code found nowhere.
    std::pair<QString, QString> _libelle_de(const QString& code) const;
    // Rebuilds the whole path from the history and hands it to the bar.
    void _dessiner_le_fil();

    // The history moves of the bar's arrows, its links and the mouse's side buttons.
    void precedent();
    void suivant();
    void aller_au_rang(int rang);

    QList<GroupeEtEntrees> groupes;
    QList<menu::Entree> cachees;
    QList<Etape> historique;
    int position = -1;
    FilAriane* fil = nullptr;
    PileDesEcrans* pages = nullptr;

Q_SIGNALS:
    void deconnexion();
    void mode_demande(const QString& mode);
    void verrouiller();

protected:
    void mousePressEvent(QMouseEvent* evenement) override;

private:
    std::pair<QString, QString> libelle_de(const QString& code, QStringList& vus) const;
    void montrer_l_etape();
};

}  // namespace espace
