// The command road of the workspace: the keys bound once, the one dispatcher, the gestures handed
// to the screen or page in view through its own buttons, the workspace's own commands (mode,
// school, year, sign-out, list gestures), the palette's command list, the help page, and the
// right-click menus of the rail, the side panel and the breadcrumb. The dispatcher acts through
// the workspace it belongs to, seen as its `Lieu` (`espace_`), and says by its signals what the
// workspace does itself (sign-out, mode, lock).
#include "ui/cadre/repartiteur.h"
#include "socle/litteral.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "catalogue/commandes.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/raccourcis.h"
#include "stockage/attente.h"
#include "ui/cadre/aide.h"
#include "ui/cadre/gestes.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/touche_entree.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>

namespace repartiteur {

QString portable(const QString& touche) {
    return QKeySequence(touche, QKeySequence::PortableText).toString(QKeySequence::PortableText);
}

QMap<QString, QShortcut*> brancher(QWidget* parent, const QList<std::pair<QString, QString>>& paires,
                                   const std::function<void(const QString&, const QString&)>& quand) {
    QMap<QString, QShortcut*> branches;
    for (const auto& [touche, commande] : paires) {
        const QKeySequence sequence(touche, QKeySequence::PortableText);
        const QString cle = sequence.toString(QKeySequence::PortableText);
        // Two shortcuts on one key would both stay silent: the first pair keeps it.
        if (cle.isEmpty() || branches.contains(cle)) continue;
        auto* raccourci = new QShortcut(sequence, parent);
        QObject::connect(raccourci, &QShortcut::activated, parent,
                         [quand, cle, commande = commande] { quand(cle, commande); });
        branches.insert(cle, raccourci);
    }
    return branches;
}

QAbstractButton* bouton_de(QWidget* cible, page::Bouton quoi) {
    auto* p = dynamic_cast<page::PageDuPoste*>(cible);
    return p ? p->bouton(quoi) : nullptr;
}

// F2 where the keyboard stands in an editable cell of `cible` opens that cell's editor, as the
// table's own key would: the workspace's shortcut takes the key before the table sees it.
bool editer_la_cellule(QWidget* cible) {
    auto* vue = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    if (!vue || !cible->isAncestorOf(vue) || !(vue->editTriggers() & QAbstractItemView::EditKeyPressed)) return false;
    const QModelIndex cellule = vue->currentIndex();
    if (!cellule.isValid() || !(cellule.flags() & Qt::ItemIsEditable)) return false;
    vue->edit(cellule);
    return true;
}

bool executer_commande(QWidget* cible, const QString& commande) {
    auto* p = dynamic_cast<page::PageDuPoste*>(cible);
    return p && p->executer_commande(commande);
}

QLineEdit* champ_de_recherche(QWidget* cible) {
    if (!cible) return nullptr;
    if (auto* e = qobject_cast<ecran::EcranMetier*>(cible))
        if (QLineEdit* champ = e->champ_de_recherche()) return champ;
    // A page, or a screen, that holds a screen: the field of the screen it holds.
    for (ecran::EcranMetier* e : cible->findChildren<ecran::EcranMetier*>())
        if (QLineEdit* champ = e->champ_de_recherche()) return champ;
    return nullptr;
}

QWidget* ecran_porte(QWidget* page) {
    if (!page) return nullptr;
    if (auto* enfants = qobject_cast<ressource::PageDesEnfants*>(page)) return enfants->ecran;
    return nullptr;
}

}  // namespace repartiteur

namespace repartiteur {

using espace::ABSENTS;
using espace::BOUTONS_DES_GESTES;
using espace::Etape;
using espace::LIBELLES_DES_GESTES;

namespace {

using litteral::u;

// The keys that belong to the field that has the keyboard, whatever the table binds on them.
bool touche_de_champ(const QString& cle) { return cle == QStringLiteral("Del") || cle == QStringLiteral("Esc"); }

// A rest made of the digits 0 to 9 only, and not empty.
bool chiffres(const QString& texte) {
    if (texte.isEmpty()) return false;
    for (const QChar c : texte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The rights of a screen as the catalogue's tests read them: none stays none.
ressources::Droits droits_de(const std::optional<QSet<QString>>& droits) {
    if (!droits) return std::nullopt;
    QStringList liste(droits->cbegin(), droits->cend());
    liste.sort();
    return liste;
}

ressource::EcranRessource* liste_de(QWidget* w) { return qobject_cast<ressource::EcranRessource*>(w); }

// What the palette and the panel's menu read of a menu entry's list, whether its screen is made
// yet or not: its resource, its rights, the year that freezes it, whether it opens the council.
// A screen not made yet is read from the catalogue as its screen would be made.
struct ListeDeLEntree {
    const ressources::Ressource* ressource = nullptr;
    std::optional<QSet<QString>> droits{};
    QString figee{};
    bool conseil = false;
};

ListeDeLEntree liste_de_l_entree(const Lieu& espace_, const QString& code) {
    if (ressource::EcranRessource* r = liste_de(espace_.ecrans_deja_faits().value(code)))
        return {&r->ressource, r->droits, r->figee_par_l_annee(), r->bouton_conseil != nullptr};
    if (espace_.ecrans_deja_faits().contains(code) || !espace_.codes_a_ecran().contains(code)) return {};
    const QString prefixe = QString::fromLatin1(menu::PREFIXE_RESSOURCE);
    QString nom;
    if (code.startsWith(prefixe))
        nom = code.mid(prefixe.size());
    else if (code == QStringLiteral("emploi_du_temps") && espace_.capacites_servies() &&
             espace_.capacites_servies()->ressources.contains(QStringLiteral("creneaux")))
        nom = QStringLiteral("creneaux");  // the agenda of the time slots
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    if (!r) return {};
    ListeDeLEntree l;
    l.ressource = r;
    if (espace_.compte_ouvert()) l.droits = espace_.compte_ouvert()->droits;
    if (annees::FIGEES_A_LA_CLOTURE.contains(nom) && espace_.client_du_compte())
        l.figee = annees::lecture_seule(*espace_.client_du_compte());
    l.conseil = nom == QLatin1String("bulletins") && code.startsWith(prefixe);
    return l;
}

bool creation_permise(const ListeDeLEntree& l) {
    return l.ressource && l.ressource->creation && !l.ressource->lecture_seule &&
           l.ressource->modifiable_par(droits_de(l.droits));
}

void abandonner(QWidget* page) {
    if (auto* d = qobject_cast<QDialog*>(page))
        d->reject();
    else if (auto* p = dynamic_cast<page::PageDuPoste*>(page))
        p->abandonner();
}

// A line edit claims, before any shortcut, keys it only has as line-editing aliases (under X11,
// Ctrl+E goes to the end of the line, Ctrl+K cuts to it): in a field of the workspace, a key the
// workspace binds goes to its shortcut, unless the field edits with it (copy, paste, select all,
// undo, word moves and deletions), so that the field's own keys stay the field's.
class PassageDesRaccourcis : public QObject {
public:
    PassageDesRaccourcis(QWidget* espace, const Repartiteur* repartiteur)
        : QObject(espace),
          espace_(espace),
          repartiteur_(repartiteur) {
        qApp->installEventFilter(this);
    }
    ~PassageDesRaccourcis() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() != QEvent::ShortcutOverride) return false;
        // Escape with a list open (a chooser's popup, a menu) is the list's: claimed before the
        // shortcuts are looked at, it closes the list and nothing behind it.
        if (static_cast<QKeyEvent*>(evenement)->key() == Qt::Key_Escape && QApplication::activePopupWidget()) {
            evenement->accept();
            return true;
        }
        auto* champ = qobject_cast<QLineEdit*>(objet);
        if (!champ || !espace_->isAncestorOf(champ)) return false;
        auto* touche = static_cast<QKeyEvent*>(evenement);
        if (!(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
        static constexpr QKeySequence::StandardKey DU_CHAMP[] = {QKeySequence::Copy,
                                                                 QKeySequence::Cut,
                                                                 QKeySequence::Paste,
                                                                 QKeySequence::Undo,
                                                                 QKeySequence::Redo,
                                                                 QKeySequence::SelectAll,
                                                                 QKeySequence::Delete,
                                                                 QKeySequence::Backspace,
                                                                 QKeySequence::DeleteStartOfWord,
                                                                 QKeySequence::DeleteEndOfWord,
                                                                 QKeySequence::MoveToNextWord,
                                                                 QKeySequence::MoveToPreviousWord,
                                                                 QKeySequence::SelectNextWord,
                                                                 QKeySequence::SelectPreviousWord,
                                                                 QKeySequence::MoveToStartOfLine,
                                                                 QKeySequence::SelectStartOfLine,
                                                                 QKeySequence::SelectEndOfLine};
        for (const QKeySequence::StandardKey cle : DU_CHAMP)
            if (touche->matches(cle)) return false;
        const QString cle = QKeySequence(touche->keyCombination()).toString(QKeySequence::PortableText);
        QShortcut* raccourci = repartiteur_->raccourcis.value(cle);
        if (!raccourci || !raccourci->isEnabled()) return false;
        // Left unclaimed: the shortcut runs.
        touche->ignore();
        return true;
    }

private:
    QWidget* espace_;
    const Repartiteur* repartiteur_;
};

const QString PAS_DE_PROFIL = u("Pas d'écran de profil sur ce poste");
const QString UNE_SEULE_ECOLE = u("Une seule école sur ce compte : rien à changer");
const QString UNE_SEULE_ANNEE = u("Une seule année scolaire ici : rien à changer");

}  // namespace

// ---- Keys ------------------------------------------------------------------------------------

Repartiteur::Repartiteur(Lieu& lieu, QObject* parent) : QObject(parent), espace_(lieu) {
    // Return on a focused button presses it, on every screen of the workspace.
    touche_entree::presser_les_boutons();
}

void Repartiteur::brancher_les_raccourcis() {
    QList<std::pair<QString, QString>> paires = raccourcis::a_brancher();
    for (const QKeySequence& touche : QKeySequence::keyBindings(QKeySequence::Back))
        paires.append({touche.toString(QKeySequence::PortableText), QStringLiteral("precedent")});
    for (const QKeySequence& touche : QKeySequence::keyBindings(QKeySequence::Forward))
        paires.append({touche.toString(QKeySequence::PortableText), QStringLiteral("suivant")});
    new PassageDesRaccourcis(espace_.comme_widget(), this);
    raccourcis =
        repartiteur::brancher(espace_.comme_widget(), paires, [this](const QString& cle, const QString& commande) {
            // Behind the lock screen the workspace hears no key.
            if (espace_.verrouille()) return;
            // Delete and Escape typed in a field edit the field, never a row; only the search field of
            // what is in view lets Escape through, which empties it.
            QWidget* focus = QApplication::focusWidget();
            if (touche_de_champ(cle) && focus && espace_.comme_widget()->isAncestorOf(focus) &&
                gestes_champs::est_un_champ(focus) && focus != _champ_de_recherche(cible_des_gestes())) {
                // The key is typed again with its shortcut off, so that it reaches the field.
                QShortcut* raccourci = raccourcis.value(cle);
                const QKeySequence sequence(cle, QKeySequence::PortableText);
                const int touche = sequence[0].key();
                if (raccourci) raccourci->setEnabled(false);
                QKeyEvent presse(QEvent::KeyPress, touche, Qt::NoModifier);
                QCoreApplication::sendEvent(focus, &presse);
                QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier);
                QCoreApplication::sendEvent(focus, &relache);
                if (raccourci) raccourci->setEnabled(true);
                return;
            }
            executer(commande);
        });
}

int Repartiteur::usage(const QString& cle) const {
    for (const auto& [c, n] : usages)
        if (c == cle) return n;
    return 0;
}

// ---- The dispatcher --------------------------------------------------------------------------

bool Repartiteur::executer(const QString& commande) {
    // Counted first, whatever follows: refused and unknown commands count too.
    const qsizetype deux_points = commande.indexOf(QLatin1Char(':'));
    const QString base = deux_points < 0 ? commande : commande.left(deux_points);
    const QString cle =
        (base == QStringLiteral("nouveau") || base == QStringLiteral("geste") || base == QStringLiteral("aller"))
            ? commande
            : base;
    bool compte_ = false;
    for (auto& [c, n] : usages) {
        if (c == cle) {
            ++n;
            compte_ = true;
            break;
        }
    }
    if (!compte_) usages.append({cle, 1});

    // The words the workspace answers itself; a handler without result counts as done.
    using Fait = std::function<bool()>;
    auto vide = [](std::function<void()> f) -> Fait {
        return [f] {
            f();
            return true;
        };
    };
    const QList<std::pair<QString, Fait>> directes = {
        {QStringLiteral("palette"), vide([this] { espace_.rechercher(); })},
        {QStringLiteral("aide"), vide([this] { aide(); })},
        {QStringLiteral("precedent"), vide([this] { espace_.precedent(); })},
        {QStringLiteral("suivant"), vide([this] { espace_.suivant(); })},
        {QStringLiteral("entree_precedente"), [this] { return _entree_voisine(-1); }},
        {QStringLiteral("entree_suivante"), [this] { return _entree_voisine(1); }},
        {QStringLiteral("repli"), vide([this] { espace_.basculer_repli(); })},
        {QStringLiteral("profil"), vide([this] {
             if (espace_.a_l_ecran(QStringLiteral("profil")))
                 espace_.aller_a(QStringLiteral("profil"));
             else
                 _annoncer(PAS_DE_PROFIL);
         })},
        // The refused writes are kept, with their reasons, on the profile screen.
        {QStringLiteral("refus"), vide([this] {
             if (espace_.a_l_ecran(QStringLiteral("profil")))
                 espace_.aller_a(QStringLiteral("profil"));
             else
                 _annoncer(PAS_DE_PROFIL);
         })},
        {QStringLiteral("synchroniser"), vide([this] { espace_.synchroniser_maintenant(); })},
        {QStringLiteral("ecole"), [this] { return _changer_d_ecole(); }},
        {QStringLiteral("annee"), [this] { return _changer_d_annee(); }},
        {QStringLiteral("mode"), vide([this] { _basculer_mode(); })},
        {QStringLiteral("verrouiller"), vide([this] { Q_EMIT verrouiller(); })},
        {QStringLiteral("deconnexion"), vide([this] { _se_deconnecter(); })},
        {QStringLiteral("echap"), [this] { return _echap(); }},
        {QStringLiteral("fermer"), [this] { return _fermer_la_page(); }},
        {QStringLiteral("enregistrer"), [this] { return _enregistrer_la_page(); }},
        {QStringLiteral("actualiser"), [this] { return _actualiser(); }},
        {QStringLiteral("chercher"), [this] { return _chercher_dans_l_ecran(); }},
    };
    for (const auto& [mot, faire] : directes)
        if (mot == commande) return faire();

    if (deux_points < 0) return geste_sur(cible_des_gestes(), commande);
    const QString reste = commande.mid(deux_points + 1);

    if (base == QStringLiteral("groupe") && chiffres(reste)) {
        bool lu = false;
        const int n = reste.toInt(&lu);
        if (!lu || n < 1 || n > espace_.groupes_du_rail().size()) return false;
        espace_.sur_groupe(espace_.groupes_du_rail().at(n - 1).first.cle);
        return true;
    }
    if (base == QStringLiteral("aller")) {
        if (!espace_.a_l_ecran(reste)) return false;
        espace_.aller_a(reste);
        return true;
    }
    if (base == QStringLiteral("nouveau")) {
        ecran::EcranMetier* e = espace_.ecran_de(reste);
        if (!e) return false;
        espace_.aller_a(reste);
        // The gesture goes to that screen, whatever was in view before.
        return geste_sur(e, QStringLiteral("nouveau"));
    }
    if (base == QStringLiteral("geste")) return _geste_de_liste(reste);
    if (base == QStringLiteral("conseil")) {
        ressource::EcranRessource* r = liste_de(espace_.ecran_de(reste));
        if (!r) return false;
        if (r->servi || r->en_chargement()) {
            espace_.aller_a(reste);
            return r->ouvrir_le_conseil();
        }
        // A screen never loaded holds no chosen card: the page, which reads the mirror alone, is
        // read and laid out without it, and the screen, hidden under the page, loads when the
        // page leaves it in view (its rows no longer delay the page, nor its use).
        espace_.aller_a_sans_charger(reste);
        const bool ouvert = r->ouvrir_le_conseil();
        auto* page = qobject_cast<modale::Page*>(espace_.ecran_courant());
        if (!ouvert || !page) {
            r->charger();
            return ouvert;
        }
        QObject::connect(page, &modale::Page::finished, r, [r] {
            QTimer::singleShot(0, r, [r] {
                if (!r->servi && !r->en_chargement() && r->isVisible()) r->charger();
            });
        });
        return ouvert;
    }
    if (base == QStringLiteral("ecole")) return espace_.choisir_l_ecole(reste);
    if (base == QStringLiteral("annee")) return espace_.choisir_l_annee(reste);
    if (base == QStringLiteral("ligne")) {
        const qsizetype second = reste.indexOf(QLatin1Char(':'));
        espace_.ouvrir_la_ligne(second < 0 ? reste : reste.left(second),
                                second < 0 ? QString() : reste.mid(second + 1));
        return true;
    }
    return geste_sur(cible_des_gestes(), commande);
}

// ---- Screen gestures and page keys -----------------------------------------------------------

QWidget* Repartiteur::cible_des_gestes() const {
    QWidget* montre = espace_.page_en_vue();
    if (!montre) return nullptr;
    if (QWidget* porte = repartiteur::ecran_porte(montre)) return porte;
    return montre;
}

bool Repartiteur::_pressable(const QAbstractButton* bouton, const QWidget* cible) {
    if (!bouton || !cible || !bouton->isEnabled()) return false;
    return bouton == cible || bouton->isVisibleTo(cible);
}

bool Repartiteur::geste_sur(QWidget* cible, const QString& commande) {
    if (!cible) return false;
    if (repartiteur::executer_commande(cible, commande)) return true;
    if (commande == QStringLiteral("modifier") && repartiteur::editer_la_cellule(cible)) return true;
    for (const auto& [geste, noms] : BOUTONS_DES_GESTES()) {
        if (geste != commande) continue;
        for (const page::Bouton nom : noms) {
            QAbstractButton* b = repartiteur::bouton_de(cible, nom);
            if (_pressable(b, cible)) {
                b->click();
                return true;
            }
        }
    }
    for (const auto& [geste, debuts] : LIBELLES_DES_GESTES()) {
        if (geste != commande) continue;
        const QList<QAbstractButton*> boutons = cible->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : boutons) {
            const QString texte = b->text().remove(QLatin1Char('&'));
            bool porte = false;
            for (const QString& debut : debuts) porte = porte || texte.startsWith(debut);
            if (porte && _pressable(b, cible)) {
                b->click();
                return true;
            }
        }
    }
    for (const auto& [geste, phrase] : ABSENTS()) {
        if (geste == commande) {
            _annoncer(phrase);
            break;
        }
    }
    return false;
}

void Repartiteur::_annoncer(const QString& texte) {
    if (espace_.barre_d_etat()) espace_.barre_d_etat()->annoncer(texte);
}

QLineEdit* Repartiteur::_champ_de_recherche(QWidget* cible) const {
    QLineEdit* champ = repartiteur::champ_de_recherche(cible);
    return champ && champ->isVisibleTo(cible) ? champ : nullptr;
}

bool Repartiteur::_chercher_dans_l_ecran() {
    QLineEdit* champ = _champ_de_recherche(cible_des_gestes());
    if (!champ) {
        espace_.rechercher();
        return true;
    }
    champ->setFocus(Qt::ShortcutFocusReason);
    champ->selectAll();
    return true;
}

bool Repartiteur::_actualiser() {
    QWidget* cible = cible_des_gestes();
    if (!cible) return false;
    auto* p = dynamic_cast<page::PageDuPoste*>(cible);
    if (!p) return false;
    bool relue = false;
    occupation::occupe(espace_.comme_widget(), u("Actualisation…"), false,
                       [p, &relue] { relue = p->relire_la_page(); });
    return relue;
}

QWidget* Repartiteur::_page_courante() const {
    QWidget* montre = espace_.page_en_vue();
    if (!montre) return nullptr;
    for (ecran::EcranMetier* e : espace_.ecrans_deja_faits())
        if (e == montre) return nullptr;
    if (qobject_cast<modale::Page*>(montre) || qobject_cast<QDialog*>(montre)) return montre;
    // A page of its own kind, neither a page of the kit nor a screen: given up by its own member.
    return dynamic_cast<page::PageDuPoste*>(montre) && !qobject_cast<ecran::EcranMetier*>(montre) ? montre : nullptr;
}

bool Repartiteur::_echap() {
    if (QLineEdit* champ = _champ_de_recherche(cible_des_gestes()); champ && !champ->text().isEmpty()) {
        champ->clear();
        return true;
    }
    if (QWidget* page = _page_courante()) {
        abandonner(page);
        return true;
    }
    return false;
}

bool Repartiteur::_fermer_la_page() {
    QWidget* page = _page_courante();
    if (!page) return false;
    abandonner(page);
    return true;
}

bool Repartiteur::_enregistrer_la_page() {
    QWidget* page = _page_courante();
    if (!page) return geste_sur(cible_des_gestes(), QStringLiteral("enregistrer"));
    QList<QAbstractButton*> actifs;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        if (b->isEnabled() && b->isVisibleTo(page)) actifs.append(b);
    QAbstractButton* choisi = nullptr;
    for (QAbstractButton* b : actifs) {
        auto* p = qobject_cast<QPushButton*>(b);
        if (p && p->isDefault()) {
            choisi = b;
            break;
        }
    }
    if (!choisi) {
        for (QAbstractButton* b : actifs) {
            if (role::principal(b)) {
                choisi = b;
                break;
            }
        }
    }
    if (!choisi) return false;
    choisi->click();
    return true;
}

bool Repartiteur::_entree_voisine(int pas) {
    const QStringList codes = espace_.codes_du_volet();
    if (codes.isEmpty()) return false;
    const qsizetype n = codes.size();
    qsizetype rang = codes.indexOf(espace_.code_courant());
    if (rang < 0) rang = pas > 0 ? -1 : 0;
    const qsizetype suivant_ = ((rang + pas) % n + n) % n;
    espace_.aller_a(codes.at(suivant_));
    return true;
}

// ---- Mode, school, year, sign-out and list gestures ------------------------------------------

void Repartiteur::_basculer_mode() {
    Q_EMIT mode_demande(theme::Theme::actuel().est_sombre() ? QStringLiteral("clair") : QStringLiteral("sombre"));
}

bool Repartiteur::_changer_d_ecole() {
    if (!espace_.a_le_choix_de_l_ecole()) {
        _annoncer(UNE_SEULE_ECOLE);
        return false;
    }
    espace_.rechercher(QStringLiteral("@"));
    return true;
}

bool Repartiteur::_changer_d_annee() {
    if (espace_.annees_a_choisir().isEmpty()) {
        _annoncer(UNE_SEULE_ANNEE);
        return false;
    }
    espace_.rechercher(u("> année"));
    return true;
}

namespace {

// Asks before a sign-out that would lose typed work not sent, then before one that would erase
// writes still waiting on this workstation; true when nothing is lost or the person confirms.
bool deconnexion_acceptee(Lieu* espace) {
    // Typed work not sent first: « Annuler » keeps it, and the account stays open.
    if (!espace->laisser_perdre(u("Se déconnecter"), u("Se déconnecter sans enregistrer"))) return false;
    int attentes = 0;
    try {
        attentes = espace->file_d_attente() ? espace->file_d_attente()->nombre() : 0;
    } catch (const std::exception&) {
        attentes = -1;  // unknown: asked all the same
    }
    if (attentes == 0) return true;
    const QString combien =
        attentes > 0 ? QString::number(attentes) + u(" saisie(s) faite(s)") : u("Des saisies faites");
    return modale::confirmer(espace->comme_widget(), u("Se déconnecter"),
                             combien + u(" sans réseau n'ont pas encore été envoyées à l'établissement. Elles seront "
                                         "perdues."),
                             u("Se déconnecter quand même"), QStringLiteral("danger"));
}

}  // namespace

void Repartiteur::_se_deconnecter() {
    if (!deconnexion_acceptee(&espace_)) return;
    ecran::EcranMetier* profil = espace_.ecran_de(QStringLiteral("profil"));
    QAbstractButton* bouton = profil ? profil->bouton(page::Bouton::principal) : nullptr;
    if (!bouton) {
        Q_EMIT deconnexion();
        return;
    }
    espace_.aller_a(QStringLiteral("profil"));
    _deconnexion_confirmee = true;
    struct Remise {
        bool& drapeau;
        ~Remise() { drapeau = false; }
    } remise{_deconnexion_confirmee};
    bouton->click();
}

void Repartiteur::demander_la_deconnexion() {
    if (!_deconnexion_confirmee && !deconnexion_acceptee(&espace_)) return;
    Q_EMIT deconnexion();
}

bool Repartiteur::_geste_de_liste(const QString& reste) {
    const qsizetype deux_points = reste.lastIndexOf(QLatin1Char(':'));
    const QString code = deux_points < 0 ? QString() : reste.left(deux_points);
    const QString rang = deux_points < 0 ? reste : reste.mid(deux_points + 1);
    ressource::EcranRessource* r = liste_de(espace_.ecran_de(code));
    if (!r || !chiffres(rang)) return false;
    bool lu = false;
    const int n = rang.toInt(&lu);
    if (!lu || n >= r->ressource.actions.size()) return false;
    espace_.aller_a(code);
    r->decider(r->ressource.actions.at(n));
    return true;
}

// ---- The palette's commands and the help page ------------------------------------------------

QList<commandes::Commande> Repartiteur::commandes() const {
    commandes::Contexte contexte;
    for (const auto& [groupe, entrees_] : espace_.groupes_du_rail()) {
        for (const menu::Entree& e : entrees_) {
            const QString detail = e.section.isEmpty() || e.section == groupe.libelle
                                       ? groupe.libelle
                                       : groupe.libelle + QStringLiteral(" · ") + e.section;
            contexte.entrees.append({.code = e.code, .libelle = e.libelle, .groupe = detail});
        }
    }
    for (const commandes::Ecran& entree : std::as_const(contexte.entrees)) {
        const ListeDeLEntree l = liste_de_l_entree(espace_, entree.code);
        if (!l.ressource) continue;
        const ressources::Ressource& r = *l.ressource;
        const ressources::Droits droits = droits_de(l.droits);
        if (creation_permise(l) && l.figee.isEmpty()) contexte.creables.append({entree.code, r.titre});
        for (qsizetype rang = 0; rang < r.actions.size(); ++rang) {
            const ressources::Action& action = r.actions.at(rang);
            if (action.portee != QStringLiteral("liste") || !action.permise_a(droits)) continue;
            contexte.gestes.append({QStringLiteral("geste:") + entree.code + QLatin1Char(':') + QString::number(rang),
                                    action.libelle + QStringLiteral(" — ") + r.titre});
        }
        if (l.conseil && r.modifiable_par(droits) && r.ecriture_servie(espace_.capacites_servies()))
            contexte.gestes.append({QStringLiteral("conseil:") + entree.code, u("Conseil de classe — ") + r.titre});
    }
    if (espace_.compte_ouvert())
        for (const api::enseignant::Ecole& e : espace_.compte_ouvert()->ecoles) contexte.ecoles.append({e.id, e.nom});
    const std::optional<annees::AnneeRegardee> regardee =
        espace_.client_du_compte() ? annees::regardee(*espace_.client_du_compte()) : std::nullopt;
    for (const annees::AnneeRegardee& a : espace_.annees_a_choisir())
        if (!regardee || a.libelle != regardee->libelle) contexte.annees.append({a.libelle, a.libelle_court()});
    contexte.code_courant = espace_.code_courant();
    contexte.sombre = theme::Theme::actuel().est_sombre();
    contexte.replie = espace_.est_replie();
    contexte.choix_ecole = espace_.a_le_choix_de_l_ecole();
    contexte.synchronisable = espace_.file_d_attente() != nullptr;
    try {
        if (attente::FileDattente* file = espace_.file_d_attente())
            contexte.refusees = static_cast<int>(file->rejets().size());
    } catch (...) {
        // A queue already closed (the account was closed meanwhile): nothing to offer.
    }
    return commandes::construire(contexte);
}

void Repartiteur::aide() {
    QWidget* montre = espace_.page_en_vue();
    if (auto* page = qobject_cast<aide::PageRaccourcis*>(montre)) {
        page->accept();
        return;
    }
    QWidget* origine = espace_.ecran_courant();
    auto* page = new aide::PageRaccourcis(origine ? origine : espace_.comme_widget());
    page->open();
}

// ---- Right-click menus -----------------------------------------------------------------------

widgets::MenuContextuel* Repartiteur::menu_du_rail(const QString& cle) {
    auto* menu = new widgets::MenuContextuel(espace_.comme_widget());
    for (qsizetype rang = 0; rang < espace_.groupes_du_rail().size(); ++rang) {
        const auto& [groupe, entrees_] = espace_.groupes_du_rail().at(rang);
        if (groupe.cle != cle) continue;
        QString section;
        for (const menu::Entree& e : entrees_) {
            if (e.section != section && !e.section.isEmpty()) menu->separer();
            section = e.section;
            const QString code = e.code;
            menu->geste(e.libelle, [this, code] { espace_.aller_a(code); });
        }
        menu->separer();
        const QString cle_ = groupe.cle;
        menu->geste(
            u("Ouvrir « ") + groupe.libelle + u(" »"), [this, cle_] { espace_.sur_groupe(cle_); },
            QStringLiteral("groupe:") + QString::number(rang + 1));
    }
    return menu;
}

void Repartiteur::montrer_le_menu_du_rail(const QString& cle, const QPoint& position) {
    widgets::MenuContextuel* menu = menu_du_rail(cle);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->ouvrir(position);
}

widgets::MenuContextuel* Repartiteur::menu_du_volet(const QPoint& position) {
    if (!espace_.liste_du_volet()) return nullptr;
    QListWidgetItem* ligne = espace_.liste_du_volet()->itemAt(position);
    const int rang = ligne ? espace_.liste_du_volet()->row(ligne) : -1;
    if (rang < 0 || rang >= espace_.codes_des_lignes_du_volet().size()) return nullptr;
    const QString code = espace_.codes_des_lignes_du_volet().at(rang);
    if (code.isEmpty()) return nullptr;
    const bool ouvert = code == espace_.code_courant();
    auto* menu = new widgets::MenuContextuel(espace_.comme_widget());
    menu->geste(u("Ouvrir"), [this, code] { espace_.aller_a(code); });
    if (const ListeDeLEntree l = liste_de_l_entree(espace_, code); creation_permise(l)) {
        // The viewed year is not asked here: a frozen list meets its own disabled button.
        menu->geste(
            u("Nouveau — ") + l.ressource->titre + u("…"),
            [this, code] { executer(QStringLiteral("nouveau:") + code); }, QString(), true,
            ouvert ? widgets::touche_de(QStringLiteral("nouveau")) : QString());
    }
    if (espace_.a_l_ecran(code)) {
        menu->geste(
            u("Actualiser"),
            [this, code] {
                espace_.aller_a(code);
                _actualiser();
            },
            QString(), true, ouvert ? widgets::touche_de(QStringLiteral("actualiser")) : QString());
    }
    return menu;
}

void Repartiteur::montrer_le_menu_du_volet(const QPoint& position) {
    widgets::MenuContextuel* menu = menu_du_volet(position);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->ouvrir(espace_.liste_du_volet()->viewport()->mapToGlobal(position));
}

widgets::MenuContextuel* Repartiteur::menu_du_fil() {
    auto* menu = new widgets::MenuContextuel(espace_.comme_widget());
    const int longueur = static_cast<int>(espace_.etapes().size());
    menu->geste(
        u("Précédent"), [this] { espace_.precedent(); }, QString(), espace_.rang_de_l_etape() > 0);
    menu->geste(
        u("Suivant"), [this] { espace_.suivant(); }, QString(), espace_.rang_de_l_etape() < longueur - 1);
    if (longueur > 0) menu->separer();
    for (int rang = longueur - 1; rang >= 0; --rang) {
        const Etape& etape = espace_.etapes().at(rang);
        QString libelle;
        if (!etape.code.isEmpty())
            libelle = espace_.libelle_de(etape.code).second;
        else if (auto* page = qobject_cast<modale::Page*>(etape.widget.data()))
            libelle = page->titre_court();
        else if (etape.widget)
            libelle = etape.widget->windowTitle();
        const bool courante = rang == espace_.rang_de_l_etape();
        QAction* action = menu->geste(
            libelle, [this, rang] { espace_.aller_au_rang(rang); }, QString(), !courante);
        action->setText((courante ? u("• ") : QStringLiteral("   ")) +
                        QString(libelle).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setProperty("libelle", libelle);
    }
    return menu;
}

void Repartiteur::montrer_le_menu_du_fil(const QPoint& position) {
    widgets::MenuContextuel* menu = menu_du_fil();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->ouvrir(espace_.fil_d_ariane()->mapToGlobal(position));
}

}  // namespace repartiteur
