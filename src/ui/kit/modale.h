// The one frame of every window put over a screen and of every in-place page: title, subtitle,
// message banner, scrolling body and footer buttons; the modal window `Dialogue`, fitted to the
// screen when first shown; the in-place page `Page`, which the workspace stacks in its history;
// the blocking confirmation; and the one seam through which every window that blocks the window
// thread runs (dialogs, file choice, text prompt, colour), so that tests answer them.
#pragma once

#include "ui/kit/page.h"

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;
class QCloseEvent;
class QVBoxLayout;

namespace widgets {
class Bandeau;
}

namespace modale {

// Width asked by default by a dialog or a page.
inline constexpr int LARGEUR = 560;
// Most height a dialog takes from its own size hint; height of a page opened as its own window.
inline constexpr int HAUTEUR_MAX = 640;
// Largest share of the usable area, in each direction, that a dialog may cover.
inline constexpr double PART_ECRAN = 0.94;
// A dialog's minimum width is the smaller of its asked width and this.
inline constexpr int LARGEUR_MIN = 360;
inline constexpr int HAUTEUR_MIN = 240;
// Widest body of a page that asks for less than this; a page asking this much or more has a
// full-width body.
inline constexpr int COLONNE_DE_LECTURE = 880;
// The area used when no screen is known at all.
inline constexpr QRect ECRAN_DE_REPLI{0, 0, 1280, 720};

// The usable part (less task bars and docks) of the screen `widget` opens on: its own screen,
// else the primary screen, else ECRAN_DE_REPLI.
QRect zone_disponible(const QWidget* widget);

// What fitting a dialog into the screen reads.
struct Mesures {
    QRect zone;                    // the usable area
    QSize taille;                  // the current size
    bool redimensionnee = false;   // the caller sized the window itself before showing it
    QSize indice;                  // the size hint
    int largeur = LARGEUR;         // the width the dialog asked at construction
    QSize minimum;                 // the minimum size
    std::optional<QPoint> centre;  // centre of the owner's top-level frame; none without owner
};

// Where and how large a dialog opens: the caller's size when it fits, else bounded to
// PART_ECRAN of the area (the minimum winning over the bound), centred on the owner (else on
// the area), pushed back inside the area and never left of or above it. Pure.
QRect geometrie_ajustee(const Mesures& mesures);

// The five parts of the frame that callers fill.
struct Charpente {
    QLabel* titre = nullptr;
    QLabel* sous_titre = nullptr;
    widgets::Bandeau* bandeau = nullptr;
    QVBoxLayout* corps = nullptr;    // the body, into which the screen puts its content
    QHBoxLayout* boutons = nullptr;  // the footer, into which `bouton` puts the buttons
};

// Builds the frame on `fenetre` (a widget without a layout). `colonne` > 0 caps the body to a
// centred column that wide.
Charpente charpente(QWidget* fenetre, const QString& titre, const QString& sous_titre, int colonne = 0);

// A footer button of a frame: the "role" property when `role` is not empty, "principal" made
// the default button, at the left edge (before the earlier left ones) or at the right (after
// the earlier right ones). Connecting it is the caller's business.
QPushButton* ajouter_bouton(const Charpente& cadre, const QString& texte, const QString& role, bool a_gauche);

// The modal window with the frame, fitted and centred on its owner when first shown.
class Dialogue : public QDialog, public Charpente {
    Q_OBJECT
public:
    explicit Dialogue(const QString& titre, const QString& sous_titre = QString(), QWidget* parent = nullptr,
                      int largeur = LARGEUR);

    // Fits the window to its screen and centres it on its owner.
    void ajuster_a_l_ecran();
    // Writes the window's message in the banner (an empty text hides it); never closes it.
    void dire(const QString& texte, const QString& ton = QStringLiteral("erreur"));
    QPushButton* bouton(const QString& texte, const QString& role = QString(), bool a_gauche = false);

    const int largeur;
    bool est_ajustee() const { return ajustee_; }

protected:
    void showEvent(QShowEvent* evenement) override;

private:
    bool ajustee_ = false;
};

class Page;

// What holds the history of pages: the workspace. A page finds the nearest one among its
// ancestors.
class Navigateur {
public:
    virtual ~Navigateur() = default;
    // Shows the page in place of the current screen and enters it in the history.
    virtual void empiler(Page* page) = 0;
    // Takes a finished page out of the history and returns to where it was opened from.
    virtual void retirer_la_page(Page* page) = 0;
    // Whether it can open the screen of the resource `nom` (or, with `nom` empty, the menu
    // entry `defauts["_entree"]`) for this account; a holder of pages alone opens no screen.
    virtual bool sait_ouvrir(const QString& /*nom*/, const QVariantMap& /*defauts*/ = {}) const { return false; }
    // The screen or page it shows now, none when it cannot say.
    virtual QWidget* page_montree() const { return nullptr; }
};

// The nearest history holder, `widget` itself first, then each parent; none without one.
Navigateur* navigateur_de(QWidget* widget);

// A record, a form or a preview: it takes the place of the screen in the workspace (in its own
// window outside any), finishes as a dialog does, once, and deletes itself afterwards.
class Page : public QWidget, public Charpente, public page::PageDuPoste {
    Q_OBJECT
public:
    explicit Page(const QString& titre, const QString& sous_titre = QString(), QWidget* parent = nullptr,
                  int largeur = LARGEUR);

    // The breadcrumb label: the title (the window title when the title is empty), cut to 40
    // characters with "…".
    virtual QString titre_court() const;
    void open();
    // Finishes the page with `resultat` (non-zero: accepted); later calls do nothing.
    void done(int resultat);
    void accept() { done(1); }
    void reject() { done(0); }
    // Giving a page up (Escape, Ctrl+W) is rejecting it; a page that holds typed work asks first
    // through `fermer_sans_perdre`.
    bool abandonner() override {
        reject();
        return true;
    }
    // Its typed work let go by the person: the page is rejected, without a question of its own.
    void laisser_tomber() override { reject(); }
    bool est_finie() const { return finie_; }
    // Closing a page is abandoning it. Always true.
    bool close();
    void dire(const QString& texte, const QString& ton = QStringLiteral("erreur"));
    QPushButton* bouton(const QString& texte, const QString& role = QString(), bool a_gauche = false);

    const int largeur;
    // The widget the page was opened from (its parent at construction); none once it is gone.
    const QPointer<QWidget> origine;

Q_SIGNALS:
    void finished(int resultat);
    void accepted();
    void rejected();

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
    // The window system's close button on a page shown as its own window abandons it.
    void closeEvent(QCloseEvent* evenement) override;
    // Rejects the page, after asking `question` (titled `titre`) when `a_perdre`: something typed
    // is not saved. « Annuler » keeps the page as it is.
    void fermer_sans_perdre(bool a_perdre, const QString& titre, const QString& question);

private:
    bool finie_ = false;
};

// A question with two answers, "Annuler" and `bouton` (the default button, whatever its role):
// true when the person confirms. Blocks the window thread while the question is up.
bool confirmer(QWidget* parent, const QString& titre, const QString& question,
               const QString& bouton = QStringLiteral("Confirmer"), const QString& role = QStringLiteral("danger"));

// The seam of the windows that block the window thread. Each empty member falls back to the
// platform's window; a test puts its own answers in place.
struct Guichet {
    // Runs a dialog blocking and returns its result code.
    std::function<int(QDialog& dialogue)> executer = {};
    // A file to read or to write, or the empty text when the person cancelled.
    std::function<QString(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre)>
        fichier_a_ouvrir = {};
    std::function<QString(QWidget* parent, const QString& titre, const QString& chemin, const QString& filtre)>
        fichier_a_enregistrer = {};
    // A file to write and the filter the person chose in `filtres` (";;" between them); an empty
    // path when the person cancelled. When empty, `fichier_a_enregistrer` answers, with no filter.
    std::function<std::pair<QString, QString>(QWidget* parent, const QString& titre, const QString& chemin,
                                              const QString& filtres)>
        fichier_et_filtre_a_enregistrer = {};
    // A line of text, or none when the person cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& titre, const QString& libelle,
                                         const QString& texte)>
        saisir_texte = {};
    // A colour, or the invalid colour when the person cancelled.
    std::function<QColor(QWidget* parent, const QString& titre, const QColor& initiale)> choisir_couleur = {};
};

// Puts `guichet` in place and returns the one it replaces.
Guichet poser_le_guichet(Guichet guichet);

// Puts a seam in place for its own life and the earlier one back at its end.
class GuichetTemporaire {
public:
    explicit GuichetTemporaire(Guichet guichet) : ancien_(poser_le_guichet(std::move(guichet))) {}
    ~GuichetTemporaire() { poser_le_guichet(std::move(ancien_)); }
    GuichetTemporaire(const GuichetTemporaire&) = delete;
    GuichetTemporaire& operator=(const GuichetTemporaire&) = delete;

private:
    Guichet ancien_;
};

int executer(QDialog& dialogue);
QString fichier_a_ouvrir(QWidget* parent, const QString& titre, const QString& dossier, const QString& filtre);
QString fichier_a_enregistrer(QWidget* parent, const QString& titre, const QString& chemin, const QString& filtre);
// The chosen path and the chosen filter's text.
std::pair<QString, QString> fichier_et_filtre_a_enregistrer(QWidget* parent, const QString& titre,
                                                            const QString& chemin, const QString& filtres);
std::optional<QString> saisir_texte(QWidget* parent, const QString& titre, const QString& libelle,
                                    const QString& texte = QString());
QColor choisir_couleur(QWidget* parent, const QString& titre, const QColor& initiale);

}  // namespace modale
