#include "ui/kit/occupation.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "stockage/journal.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <tuple>
#include <vector>

namespace occupation {

namespace {

// Depth of the open busy scopes. Written on the window thread only; read by `respirer` from any
// thread, hence atomic.
std::atomic<int> profondeur_{0};
QPointer<Voile> voile_courant_;

// The questions open now that hold the scopes aside, and whether the program is ending.
int cessions_ = 0;
bool fin_ = false;

const horloge::Horloge* horloge_respiration = nullptr;
std::optional<qint64> derniere_respiration;

const horloge::Horloge& horloge_des_respirations() {
    return horloge_respiration ? *horloge_respiration : horloge::systeme();
}

// Milliseconds before the next breath falls due inside a busy scope (0: due now); none outside one.
std::optional<qint64> avant_la_respiration() {
    if (profondeur_.load() == 0) return std::nullopt;
    if (!derniere_respiration) return 0;
    const qint64 ecoule = horloge_des_respirations().monotone_ms() - *derniere_respiration;
    return std::max<qint64>(0, RESPIRATION_MS - ecoule);
}

bool sur_le_fil_de_la_fenetre(const QCoreApplication* application) {
    return application && QThread::currentThread() == application->thread();
}

// The cancel button of the work under way and the progress it cancels, while a work with an
// "Annuler" is up (window thread): every eater lets that button's clicks and Escape through, so
// that a network wait inside the work can still be cancelled.
struct Annulation {
    QPointer<QPushButton> bouton;
    Avancement* avancement = nullptr;
};
Annulation annulation_;

// Whether the event is a click of the current cancel button (at the window, where the press
// arrives first, or at the button itself).
bool clic_d_annulation(QObject* objet, QEvent* evenement) {
    const QEvent::Type type = evenement->type();
    QPushButton* bouton = annulation_.bouton.data();
    if (!bouton || !bouton->isVisible()) return false;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    if (objet == bouton) return true;
    if (objet->isWindowType() && static_cast<QWindow*>(objet) == bouton->window()->windowHandle()) {
        const QPointF ici = static_cast<QMouseEvent*>(evenement)->position();
        const QRect ou(bouton->mapTo(bouton->window(), QPoint(0, 0)), bouton->size());
        return ou.contains(ici.toPoint());
    }
    return false;
}

// Throws away what the user does during the wait, and puts off the close of a window. While a
// work with an "Annuler" is up, its button still gets the mouse and Escape cancels it.
class MangeurDeSaisies : public QObject {
public:
    // The windows whose close was asked, each once, in the order of their first request; those
    // the person asked (through the window system) are closed again the same way.
    QList<QPointer<QWidget>> a_fermer;
    QList<QPointer<QWidget>> par_la_personne;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        // A question asked under the scope, or the program's end: nothing is eaten or put off.
        if (cessions_ > 0 || fin_) return false;
        if (annulation_.avancement) {
            const QEvent::Type type = evenement->type();
            if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
                static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
                annulation_.avancement->annuler();
                // Claimed before the shortcuts are looked at: a window's own Escape (a page that
                // closes, a search that empties) never takes the key from the cancel.
                evenement->accept();
                return true;
            }
            if (clic_d_annulation(objet, evenement)) return false;
        }
        if (evenement->type() == QEvent::Close && objet->isWidgetType()) {
            auto* fenetre = static_cast<QWidget*>(objet);
            if (FENETRES_A_DIFFERER.contains(fenetre->windowType()) && fenetre->isVisible()) {
                const bool deja = std::any_of(a_fermer.begin(), a_fermer.end(),
                                              [fenetre](const QPointer<QWidget>& w) { return w == fenetre; });
                if (!deja) a_fermer.append(fenetre);
                if (evenement->spontaneous() && !par_la_personne.contains(fenetre)) par_la_personne.append(fenetre);
                evenement->ignore();
                return true;
            }
        }
        return SAISIES.contains(evenement->type());
    }
};

// Closes what a wait put aside, each window that still exists, at the next pass of an event
// loop. The close is an ordinary one: a filter still installed puts it off again.
void fermer_plus_tard(const QList<QPointer<QWidget>>& fenetres, const QList<QPointer<QWidget>>& par_la_personne = {}) {
    for (const QPointer<QWidget>& fenetre : fenetres) {
        if (!fenetre) continue;
        const bool personne = par_la_personne.contains(fenetre);
        QTimer::singleShot(0, fenetre.data(), [fenetre, personne] {
            if (!fenetre) return;
            if (QWindow* fenetre_systeme = personne ? fenetre->windowHandle() : nullptr) {
                // As the window system delivers it: the widget sees the person's close again.
                QCloseEvent fermeture;
                QCoreApplication::sendEvent(fenetre_systeme, &fermeture);
                return;
            }
            fenetre->close();
        });
    }
}

// One piece of input kept during a network wait, for its window.
struct Gardee {
    QPointer<QObject> fenetre;
    std::unique_ptr<QEvent> evenement;
};

// What was kept during a network wait inside a busy scope: given back once the outermost scope
// is over (window thread).
std::vector<Gardee> gardees_apres_la_portee_;

bool est_un_bouton_de_souris(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

// A mouse button event the window got, made anew for the widget under its point then: a window
// given an event that its own system did not send would not find the widget again once a pill
// has come and gone.
std::pair<QObject*, QEvent*> pour_le_widget_dessous(QWindow* fenetre, const QMouseEvent& souris) {
    QWidget* haut = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == fenetre) haut = w;
    if (!haut) return {fenetre, souris.clone()};
    const QPoint ici = souris.position().toPoint();
    QWidget* cible = haut->childAt(ici);
    if (qobject_cast<Voile*>(cible)) cible = nullptr;  // a veil is gone or going
    if (!cible) cible = haut;
    return {cible, new QMouseEvent(souris.type(), QPointF(cible->mapFrom(haut, ici)), souris.scenePosition(),
                                   souris.globalPosition(), souris.button(), souris.buttons(), souris.modifiers())};
}

// Gives the kept input back to its receivers, in its order, at the next pass of the event loop.
void rendre(std::vector<Gardee>& gardees) {
    for (Gardee& g : gardees) {
        if (!g.fenetre) continue;
        QObject* destinataire = g.fenetre.data();
        QEvent* evenement = g.evenement.release();
        if (destinataire->isWindowType() && est_un_bouton_de_souris(evenement->type())) {
            const std::unique_ptr<QEvent> garde(evenement);
            std::tie(destinataire, evenement) =
                pour_le_widget_dessous(static_cast<QWindow*>(destinataire), *static_cast<QMouseEvent*>(garde.get()));
        }
        QCoreApplication::postEvent(destinataire, evenement);
    }
    gardees.clear();
}

// A piece of input to be given again later. A mouse event is made anew at its own point: a copy
// would share its point with the device's, which later motion moves.
std::unique_ptr<QEvent> copie_de(QEvent* evenement) {
    const QEvent::Type type = evenement->type();
    if (est_un_bouton_de_souris(type)) {
        const auto* souris = static_cast<QMouseEvent*>(evenement);
        return std::make_unique<QMouseEvent>(type, souris->position(), souris->scenePosition(),
                                             souris->globalPosition(), souris->button(), souris->buttons(),
                                             souris->modifiers());
    }
    return std::unique_ptr<QEvent>(evenement->clone());
}

bool est_une_saisie_de_fenetre(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::Wheel || type == QEvent::KeyPress ||
           type == QEvent::KeyRelease;
}

// Whether a mouse event at the window `objet` falls on the widget `cible` (shown).
bool sur_le_widget(QObject* objet, QEvent* evenement, const QWidget* cible) {
    if (!cible || !cible->isVisible() || !objet->isWindowType()) return false;
    if (static_cast<QWindow*>(objet) != cible->window()->windowHandle()) return false;
    const QPointF ici = static_cast<QMouseEvent*>(evenement)->position();
    const QRect ou(cible->mapTo(cible->window(), QPoint(0, 0)), cible->size());
    return ou.contains(ici.toPoint());
}

// The input made during a network wait is neither lost nor delivered to a screen that is still
// waiting: it is kept, as its receiver got it (the window, or the widget an event was sent to),
// and given back to it once the wait is over. A click (its button pressed), Escape or a window's
// close also cuts the exchange, so that the window answers at once, the gesture taking its
// offline road; a press on the pill itself (its « Annuler ») only cuts. Under a work with an
// "Annuler", its button and Escape work as in a busy scope, and the rest is thrown away.
class GardienDeSaisies : public QObject {
public:
    explicit GardienDeSaisies(const api::client::Coupe& coupe) : coupe_(coupe) {}
    QList<QPointer<QWidget>> a_fermer;
    QList<QPointer<QWidget>> par_la_personne;
    std::vector<Gardee> gardees;
    // The pill shown during the wait, whose presses are not given back.
    QList<QPointer<Voile>>* pastille = nullptr;

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (cessions_ > 0 || fin_) return false;
        const QEvent::Type type = evenement->type();
        if (annulation_.avancement) {
            if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
                static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
                annulation_.avancement->annuler();
                coupe_.couper();
                evenement->accept();
                return true;
            }
            if (clic_d_annulation(objet, evenement)) {
                coupe_.couper();
                return false;
            }
        }
        if (type == QEvent::Close && objet->isWidgetType()) {
            auto* fenetre = static_cast<QWidget*>(objet);
            if (FENETRES_A_DIFFERER.contains(fenetre->windowType()) && fenetre->isVisible()) {
                const bool deja = std::any_of(a_fermer.begin(), a_fermer.end(),
                                              [fenetre](const QPointer<QWidget>& w) { return w == fenetre; });
                if (!deja) a_fermer.append(fenetre);
                if (evenement->spontaneous() && !par_la_personne.contains(fenetre)) par_la_personne.append(fenetre);
                coupe_.couper();
                evenement->ignore();
                return true;
            }
        }
        if (!SAISIES.contains(type)) return false;
        // A work with an "Annuler" refuses the rest, as its veil says.
        if (annulation_.avancement) return true;
        if (!est_une_saisie_de_fenetre(type)) return true;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape) {
            coupe_.couper();
            return true;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            if (pastille) {
                for (const QPointer<Voile>& voile : *pastille) {
                    if (voile && voile->bouton_annuler &&
                        (objet == voile->bouton_annuler || sur_le_widget(objet, evenement, voile->bouton_annuler))) {
                        if (type == QEvent::MouseButtonPress) coupe_.couper();
                        return true;
                    }
                }
            }
            if (type == QEvent::MouseButtonPress) coupe_.couper();
        }
        gardees.push_back(Gardee{objet, copie_de(evenement)});
        return true;
    }

private:
    api::client::Coupe coupe_;
};

// The result slot of one wait, shared by the window thread and the worker.
struct Boite {
    std::exception_ptr erreur;
    bool resultat = false;          // the exchange returned
    std::atomic<bool> fini{false};  // set by the worker once the slot is written, either way
};

MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_la_requete(const std::function<void()>& fonction, Boite& boite,
                                                          const api::client::Coupe& coupe) {
    journal::PileDeSecours pile;
    const api::client::SousCoupe sous_la_coupe(coupe);
    try {
        fonction();
        boite.resultat = true;
    } catch (const abi::__forced_unwind&) {
        boite.fini.store(true);
        throw;  // the thread's own quiet end
    } catch (...) {
        boite.erreur = std::current_exception();
    }
    boite.fini.store(true);
}

void montrer_la_pastille(const Boite& boite, QList<QPointer<Voile>>& pastille) {
    if (boite.fini.load()) return;
    if (voile_courant_ || profondeur_.load() > 0) return;
    QWidget* fenetre = QApplication::activeWindow();
    if (!fenetre || !fenetre->isVisible()) return;
    auto* voile = new Voile(fenetre, CHARGEMENT, false);
    // Its « Annuler » cuts the exchange: the gesture takes its offline road at once.
    auto* bouton = new QPushButton(ANNULER, voile);
    bouton->setObjectName(QStringLiteral("annuler_l_attente"));
    bouton->setProperty("role", QStringLiteral("discret"));
    bouton->setFocusPolicy(Qt::NoFocus);
    bouton->adjustSize();
    voile->bouton_annuler = bouton;
    voile->setProperty("place_du_bouton", bouton->width() + 12);
    const QRectF cadre = voile->plaque();
    bouton->move(qRound(cadre.right() - 12 - bouton->width()), qRound(cadre.center().y() - bouton->height() / 2.0));
    voile->show();
    voile->raise();
    pastille.append(voile);
}

void attendre_en_vivant(QCoreApplication* application, const Boite& boite, const api::client::Coupe& coupe) {
    const bool graphique = qobject_cast<QApplication*>(application) != nullptr;
    QList<QPointer<Voile>> pastille;
    GardienDeSaisies mangeur(coupe);
    mangeur.pastille = &pastille;
    application->installEventFilter(&mangeur);
    if (graphique) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    QEventLoop boucle;
    QTimer guet;
    guet.setInterval(GUET_MS);
    QObject::connect(&guet, &QTimer::timeout, &boucle, [&boite, &boucle, &coupe] {
        if (boite.fini.load()) boucle.quit();
        // The work's « Annuler » cuts the exchange it waits on; so does the program's end.
        if ((annulation_.avancement && annulation_.avancement->annule()) || fin_) coupe.couper();
    });
    guet.start();
    QTimer minuteur_pastille;
    minuteur_pastille.setSingleShot(true);
    minuteur_pastille.setTimerType(Qt::PreciseTimer);  // never early: a short wait shows no pill
    if (graphique) {
        QObject::connect(&minuteur_pastille, &QTimer::timeout, &boucle,
                         [&boite, &pastille] { montrer_la_pastille(boite, pastille); });
        minuteur_pastille.start(PASTILLE_APRES_MS);
    }
    if (!boite.fini.load()) boucle.exec();
    guet.stop();
    minuteur_pastille.stop();
    application->removeEventFilter(&mangeur);
    if (graphique) QGuiApplication::restoreOverrideCursor();
    for (const QPointer<Voile>& voile : pastille) {
        if (!voile) continue;  // gone with its window
        voile->hide();
        voile->deleteLater();
    }
    fermer_plus_tard(mangeur.a_fermer, mangeur.par_la_personne);
    // The input kept goes to the window now, or after the busy scope that holds this wait.
    if (profondeur_.load() > 0) {
        for (Gardee& g : mangeur.gardees) gardees_apres_la_portee_.push_back(std::move(g));
        mangeur.gardees.clear();
    } else {
        rendre(mangeur.gardees);
    }
}

// How a work beside the window ended, written by the worker before it sets `fini`.
struct FinDuTravail {
    std::exception_ptr erreur;
    std::atomic<bool> fini{false};
};

MIREVO_RATTRAPE_LA_SORTIE_DU_FIL void executer_le_travail(const std::function<void(Avancement&)>& travail,
                                                          Avancement& avancement, FinDuTravail& fin) {
    journal::PileDeSecours pile;
    try {
        travail(avancement);
    } catch (const abi::__forced_unwind&) {
        fin.fini.store(true);
        throw;  // the thread's own quiet end
    } catch (...) {
        fin.erreur = std::current_exception();
    }
    fin.fini.store(true);
}

// Counts one scope for its whole life, whatever way the work ends.
struct Compte {
    Compte() { ++profondeur_; }
    ~Compte() { --profondeur_; }
    Compte(const Compte&) = delete;
    Compte& operator=(const Compte&) = delete;
};

}  // namespace

// --- Veil ---

Voile::Voile(QWidget* fenetre, const QString& texte_, bool plein_)
    : QWidget(fenetre),
      texte(texte_),
      plein(plein_),
      minuteur_(new QTimer(this)) {
    setObjectName(QStringLiteral("Voile"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (fenetre) setGeometry(fenetre->rect());
    minuteur_->setInterval(TOUR_MS);
    connect(minuteur_, &QTimer::timeout, this, &Voile::tourner);
    minuteur_->start();
}

void Voile::tourner() {
    angle = ((angle - PAS_DEGRES) % 360 + 360) % 360;
    repeindre_la_plaque();
}

namespace {
// The pixels a plate's painting touches: its rectangle and its antialiased border.
QRect zone_de(const QRectF& plaque) { return plaque.toAlignedRect().adjusted(-2, -2, 2, 2); }
}  // namespace

void Voile::repeindre_la_plaque() {
    // A button the plate holds follows its right end as the sentence changes its width.
    if (QPushButton* bouton = bouton_annuler) {
        const QRectF cadre = plaque();
        const QPoint ou(qRound(cadre.right() - 12 - bouton->width()),
                        qRound(cadre.center().y() - bouton->height() / 2.0));
        if (bouton->pos() != ou) bouton->move(ou);
    }
    const QRect ici = zone_de(plaque());
    update(plaque_peinte_.isNull() ? ici : ici.united(plaque_peinte_));
}

namespace {
QFont police_du_voile(const QFont& base) {
    QFont police(base);
    police.setPixelSize(14);
    police.setWeight(QFont::DemiBold);
    return police;
}
}  // namespace

std::optional<double> Avancement::part() const {
    const qint64 n = total();
    if (n <= 0) return std::nullopt;
    return std::clamp(static_cast<double>(fait()) / static_cast<double>(n), 0.0, 1.0);
}

namespace {
// The least width of a plate that shows a progress bar.
constexpr qreal LARGEUR_AVEC_AVANCEMENT = 280;
// The room a button inside the plate takes at its right end (its width and its margin), a property
// of the veil.
constexpr const char* PLACE_DU_BOUTON = "place_du_bouton";
constexpr int MARGE_DU_BOUTON = 12;
}  // namespace

QRectF Voile::plaque() const {
    const qreal t = QFontMetricsF(police_du_voile(font())).horizontalAdvance(texte);
    // A button the plate holds at its right end (« Annuler ») widens it by its room.
    const qreal bouton = property(PLACE_DU_BOUTON).toReal();
    const qreal largeur = (avancement ? std::max(t + 64, LARGEUR_AVEC_AVANCEMENT) : t + 64) + bouton;
    const qreal x = (width() - largeur) / 2.0;
    const qreal y = plein ? (height() - 44) / 2.0 : height() - 44.0 - 44.0;
    return QRectF(x, y, largeur, 44);
}

void Voile::paintEvent(QPaintEvent*) {
    const theme::Theme& t = theme::Theme::actuel();
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing, true);
    if (plein) {
        QColor voilage = widgets::couleur(t.fond);
        voilage.setAlpha(170);
        peintre.fillRect(rect(), voilage);
    }
    const QFont police = police_du_voile(font());
    const qreal avance = QFontMetricsF(police).horizontalAdvance(texte);
    const QRectF cadre = plaque();
    plaque_peinte_ = zone_de(cadre);
    QPainterPath capsule;
    capsule.addRoundedRect(cadre, 22, 22);
    peintre.fillPath(capsule, widgets::couleur(t.fond_2));
    peintre.setPen(QPen(widgets::couleur(t.bord), 1));
    peintre.setBrush(Qt::NoBrush);
    peintre.drawPath(capsule);
    const QRectF anneau(cadre.x() + 16, cadre.y() + 13, 18, 18);
    peintre.setPen(QPen(widgets::couleur(t.bord), 2.5));
    peintre.drawEllipse(anneau);
    peintre.setPen(QPen(widgets::couleur(t.accent), 2.5, Qt::SolidLine, Qt::RoundCap));
    peintre.drawArc(anneau, angle * 16, -110 * 16);
    peintre.setFont(police);
    peintre.setPen(widgets::couleur(t.texte));
    if (!avancement) {
        peintre.drawText(QRectF(cadre.x() + 42, cadre.y(), avance + 8, 44), Qt::AlignLeft | Qt::AlignVCenter, texte);
        return;
    }
    // With a progress bar: the sentence a little higher, the bar along the plate under it.
    peintre.drawText(QRectF(cadre.x() + 42, cadre.y(), avance + 8, 36), Qt::AlignLeft | Qt::AlignVCenter, texte);
    const QRectF piste(cadre.x() + 42, cadre.y() + 32, cadre.width() - 42 - 22 - property(PLACE_DU_BOUTON).toReal(), 3);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(widgets::couleur(t.bord));
    peintre.drawRoundedRect(piste, 1.5, 1.5);
    if (const auto part = avancement->part(); part && *part > 0) {
        peintre.setBrush(widgets::couleur(t.accent));
        peintre.drawRoundedRect(QRectF(piste.x(), piste.y(), piste.width() * *part, piste.height()), 1.5, 1.5);
    }
}

// --- Busy scope ---

int profondeur() { return profondeur_.load(); }

Voile* voile_courant() { return voile_courant_.data(); }

void occuper(QWidget* widget, const QString& texte, bool plein, const std::function<void()>& travail) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (QCoreApplication::instance() && !sur_le_fil_de_la_fenetre(QCoreApplication::instance())) {
        // Not the window's work: nothing of the window is touched.
        travail();
        return;
    }
    if (!application || profondeur_.load() > 0) {
        Compte compte;
        travail();
        return;
    }

    QWidget* fenetre = widget ? widget->window() : QApplication::activeWindow();
    QPointer<Voile> voile;
    if (fenetre && fenetre->isVisible()) {
        voile = new Voile(fenetre, texte, plein);
        voile->show();
        voile->raise();
        voile->repaint();  // the work is about to hold the thread: no later paint would come
        voile_courant_ = voile;
    }
    MangeurDeSaisies mangeur;
    application->installEventFilter(&mangeur);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    std::exception_ptr echec;
    ++profondeur_;
    try {
        travail();
    } catch (...) {
        echec = std::current_exception();
    }
    --profondeur_;
    // The input queued during the work reaches the filter, still installed, and is thrown away.
    QCoreApplication::processEvents();
    application->removeEventFilter(&mangeur);
    QGuiApplication::restoreOverrideCursor();
    if (voile) {
        voile_courant_ = nullptr;
        voile->hide();
        voile->deleteLater();
    }
    fermer_plus_tard(mangeur.a_fermer, mangeur.par_la_personne);
    // What was kept during the network waits of the work reaches the window now.
    rendre(gardees_apres_la_portee_);
    if (echec) std::rethrow_exception(echec);
}

void dire(const QString& texte) {
    Voile* voile = voile_courant_.data();
    if (!voile) return;
    voile->texte = texte;
    voile->repeindre_la_plaque();
    respirer();
}

// --- Work beside the window ---

namespace {

// The full veil of a work with a progress bar and an "Annuler" button, up for the life of this
// object: input is thrown away but the button's clicks and Escape, window closes are put off,
// the busy cursor shows; all is taken down, and the closes put off are done, at its end.
class VoileAnnulable {
public:
    VoileAnnulable(QApplication* application, QWidget* widget, const QString& texte, Avancement& avancement)
        : application_(application),
          ancienne_(annulation_) {
        QWidget* fenetre = widget ? widget->window() : QApplication::activeWindow();
        if (fenetre && fenetre->isVisible()) {
            voile = new Voile(fenetre, texte, true);
            voile->avancement = &avancement;
            auto* bouton = new QPushButton(ANNULER, voile);
            bouton->setObjectName(QStringLiteral("annuler_le_travail"));
            voile->bouton_annuler = bouton;
            bouton->setProperty("role", QStringLiteral("discret"));
            QObject::connect(bouton, &QPushButton::clicked, bouton, [&avancement] { avancement.annuler(); });
            bouton->adjustSize();
            // Inside the plate, at its right end, centred on its height: it reads with the work it
            // cancels, never over the table under the veil.
            voile->setProperty(PLACE_DU_BOUTON, bouton->width() + MARGE_DU_BOUTON);
            const QRectF cadre = voile->plaque();
            bouton->move(qRound(cadre.right() - MARGE_DU_BOUTON - bouton->width()),
                         qRound(cadre.center().y() - bouton->height() / 2.0));
            voile->show();
            voile->raise();
            voile->repaint();
            bouton_ = bouton;
        }
        sans_voile_courant_ = voile && !voile_courant_;
        if (sans_voile_courant_) voile_courant_ = voile;
        annulation_ = Annulation{bouton_, &avancement};
        application_->installEventFilter(&mangeur_);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~VoileAnnulable() {
        application_->removeEventFilter(&mangeur_);
        // Nothing is kept under a work with an "Annuler": its veil refused the input.
        if (profondeur_.load() == 0) gardees_apres_la_portee_.clear();
        annulation_ = ancienne_;
        QGuiApplication::restoreOverrideCursor();
        if (sans_voile_courant_) voile_courant_ = nullptr;
        if (voile) {
            voile->avancement = nullptr;
            voile->hide();
            voile->deleteLater();
        }
        fermer_plus_tard(mangeur_.a_fermer, mangeur_.par_la_personne);
    }
    VoileAnnulable(const VoileAnnulable&) = delete;
    VoileAnnulable& operator=(const VoileAnnulable&) = delete;

    QPointer<Voile> voile;

private:
    QApplication* application_;
    Annulation ancienne_;
    QPointer<QPushButton> bouton_;
    MangeurDeSaisies mangeur_;
    bool sans_voile_courant_ = false;
};

// The application when the caller is its window thread; otherwise none, and a work with an
// "Annuler" runs in place.
QApplication* application_de_la_fenetre() {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application && sur_le_fil_de_la_fenetre(application) ? application : nullptr;
}

}  // namespace

void travailler_a_cote(QWidget* widget, const QString& texte, const std::function<void(Avancement&)>& travail) {
    Avancement avancement;
    QApplication* application = application_de_la_fenetre();
    if (!application) {
        travail(avancement);
        return;
    }
    FinDuTravail fin;
    {
        VoileAnnulable scene(application, widget, texte, avancement);
        const QPointer<Voile> voile = scene.voile;
        Compte compte;
        std::unique_ptr<QThread> ouvrier(
            QThread::create([&travail, &avancement, &fin] { executer_le_travail(travail, avancement, fin); }));
        ouvrier->setObjectName(QStringLiteral("mirevo-travail"));
        ouvrier->start();
        QEventLoop boucle;
        QTimer suivi;
        suivi.setInterval(SUIVI_MS);
        QObject::connect(&suivi, &QTimer::timeout, &boucle, [&fin, &boucle, voile] {
            if (fin.fini.load())
                boucle.quit();
            else if (voile)
                voile->repeindre_la_plaque();
        });
        suivi.start();
        if (!fin.fini.load()) boucle.exec();
        suivi.stop();
        // The loop returns early only when the application quits: the work, which refers to the
        // caller's data, is asked to stop and must end before this returns.
        if (!fin.fini.load()) avancement.annuler();
        ouvrier->wait();
    }
    if (fin.erreur) std::rethrow_exception(fin.erreur);
}

void travailler_ici(QWidget* widget, const QString& texte, const std::function<void(Avancement&)>& travail) {
    Avancement avancement;
    QApplication* application = application_de_la_fenetre();
    if (!application) {
        travail(avancement);
        return;
    }
    std::exception_ptr echec;
    {
        VoileAnnulable scene(application, widget, texte, avancement);
        {
            Compte compte;
            try {
                travail(avancement);
            } catch (...) {
                echec = std::current_exception();
            }
        }
        // The input queued during the work reaches the filter, still installed, and is thrown away.
        QCoreApplication::processEvents();
    }
    if (echec) std::rethrow_exception(echec);
}

// --- Network wait ---

void attendre(const std::function<void()>& fonction) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!sur_le_fil_de_la_fenetre(application)) {
        fonction();
        return;
    }
    auto boite = std::make_shared<Boite>();
    const api::client::Coupe coupe;
    std::unique_ptr<QThread> ouvrier(
        QThread::create([&fonction, boite, coupe] { executer_la_requete(fonction, *boite, coupe); }));
    ouvrier->setObjectName(QStringLiteral("mirevo-requete"));
    ouvrier->start();
    // Inside a busy scope, a breath that falls due while the request runs is taken meanwhile, so
    // that a work of many short requests never holds the window past its breath by one more.
    const QDeadlineTimer sans_boucle(SANS_BOUCLE_MS);
    bool fini = false;
    while (!fini) {
        const std::optional<qint64> respiration = avant_la_respiration();
        const qint64 reste = sans_boucle.remainingTime();
        if (!respiration || *respiration >= reste) {
            fini = ouvrier->wait(QDeadlineTimer(reste));
            break;
        }
        fini = ouvrier->wait(QDeadlineTimer(std::max<qint64>(1, *respiration)));
        if (!fini) respirer();
    }
    if (!fini) attendre_en_vivant(application, *boite, coupe);
    // The loops return early when the application quits: the exchange is cut rather than waited
    // out to its read time.
    if (!boite->fini.load()) coupe.couper();
    // Normally already over; when the application is quitting its loops return early, and the
    // request, which refers to the caller's data, must still end before this returns.
    ouvrier->wait();
    if (boite->erreur) std::rethrow_exception(boite->erreur);
    if (!boite->resultat) throw HorsLigne(QStringLiteral("La requête a été interrompue avant sa fin."));
}

void respirer() {
    if (profondeur_.load() == 0) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!sur_le_fil_de_la_fenetre(application)) return;
    const qint64 maintenant = horloge_des_respirations().monotone_ms();
    if (derniere_respiration && maintenant - *derniere_respiration < RESPIRATION_MS) return;
    derniere_respiration = maintenant;
    // Under a work with an "Annuler", the input is let in too: the eater throws all of it away
    // but the button's clicks and Escape. Otherwise it stays queued for the scope's filter.
    QCoreApplication::processEvents(annulation_.avancement ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
}

void poser_l_horloge(const horloge::Horloge* horloge) {
    horloge_respiration = horloge;
    derniere_respiration.reset();
}

Cession::Cession() {
    ++cessions_;
    // The busy cursor of an open scope or wait steps aside for the question's own.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        curseur_ = true;
    }
}

Cession::~Cession() {
    --cessions_;
    if (curseur_) QGuiApplication::restoreOverrideCursor();
}

bool en_cession() { return cessions_ > 0; }

void finir() { fin_ = true; }

bool fin_demandee() { return fin_; }

}  // namespace occupation
