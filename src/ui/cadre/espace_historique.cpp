// The workspace's navigation: the factory of each menu code's screen, the opening of a group
// and of a screen, the history of what was shown (screens and the pages over them) walked back
// and forth like a browser's, and the breadcrumb path drawn from it.
#include "ui/cadre/espace.h"
#include "ui/cadre/espace_interne.h"

#include "api/capacites.h"
#include "catalogue/ressources.h"
#include "ui/enseignant/emploi.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

namespace espace {

using interne::prefixe;

namespace {

// Bounds `recents`, which runs from newest to oldest. With twelve codes held, opening a thirteenth
// distinct one drops the code opened longest ago.
constexpr int MAX_RECENTS = 12;

}  // namespace

// ---- Opening screens and the history -------------------------------------------------------

Fabrique Espace::_ecran_pour(const QString& code) const {
    // A prefixed code names a resource, looked up by what follows the prefix. An unknown name
    // gives an empty factory and doesn't fall through to the registry.
    if (code.startsWith(prefixe())) {
        const ressources::Ressource* r = ressources::PAR_NOM().value(code.mid(prefixe().size()), nullptr);
        return r ? ressource::fabriquer(*r) : Fabrique();
    }
    // Tested before the registry, which also holds this code: without the `creneaux` resource, or
    // before `capacites` is there, the registry's own timetable screen answers instead.
    if (code == QStringLiteral("emploi_du_temps") && capacites &&
        capacites->ressources.contains(QStringLiteral("creneaux"))) {
        // The agenda of the time slots.
        return emploi::fabrique();
    }
    const Fabrique* f = fabrique_de(code);
    return f ? *f : Fabrique();
}

void Espace::sur_groupe(const QString& cle) {
    for (const GroupeEtEntrees& paire : std::as_const(groupes)) {
        if (paire.first.cle != cle) continue;
        // From here on only the copy is read, and the function returns without advancing the loop,
        // since a regroup may have invalidated both `paire` and the iterators.
        const GroupeEtEntrees choisi = paire;  // the panel's signal may regroup
        if (rail) rail->choisir(cle);
        if (!volet) return;
        volet->remplir(choisi.first, choisi.second);
        if (!choisi.second.isEmpty()) volet->choisir(choisi.second.first().code);
        return;
    }
}

void Espace::_ouvrir(const QString& code) {
    if (!a_l_ecran(code)) return;
    const QString texte = QStringLiteral("Ouverture — ") + libelle_de(code).second + QStringLiteral("…");
    occupation::occupe(this, texte, [&] {
        // Made at its first opening, under the busy badge.
        ecran::EcranMetier* e = ecran_de(code);
        if (!e) return;
        // Shown and recorded before loading, so the screen, its step and the path are in place
        // while data comes. The flag is read here because every opening by code passes through
        // this function.
        _montrer_l_ecran(e, code);
        if (_charger_en_ouvrant) e->charger();
    });
}

void Espace::_montrer_l_ecran(ecran::EcranMetier* e, const QString& code) {
    pages->setCurrentWidget(e);
    // Walking the history replays a step through this same function. Recording it then would cut
    // off the steps ahead, and `suivant` would have nowhere to go.
    if (!_dans_l_historique) _noter(Etape{e, code});
    // Removing before prepending keeps each code once: opening `appel` with `notes, appel` held
    // gives `appel, notes`.
    recents.removeAll(code);
    recents.prepend(code);
    while (recents.size() > MAX_RECENTS) recents.removeLast();
    _dessiner_le_fil();
    _poser_les_selecteurs(e);
}

void Espace::aller_a(const QString& code) {
    if (!a_l_ecran(code)) return;
    for (const GroupeEtEntrees& paire : std::as_const(groupes)) {
        bool dedans = false;
        for (const menu::Entree& e : paire.second) dedans = dedans || e.code == code;
        if (!dedans) continue;
        const GroupeEtEntrees choisi = paire;
        if (rail) rail->choisir(choisi.first.cle);
        if (volet) {
            volet->remplir(choisi.first, choisi.second);
            volet->choisir(code);
        }
        break;
    }
    // Called even when the pane has just opened the same code: `_noter` ignores a widget that is
    // already current, so one step is kept. It also opens a code that no group lists, leaving the
    // menu as it was.
    _ouvrir(code);
}

void Espace::aller_a_sans_charger(const QString& code) {
    // The menu's pane opens the entry it is given too: neither loads.
    const bool avant = std::exchange(_charger_en_ouvrant, false);
    // The former value is put back on both ways out, and not a plain `true`, so a call nested in
    // another that doesn't load leaves the outer one's choice intact.
    try {
        aller_a(code);
    } catch (...) {
        _charger_en_ouvrant = avant;
        throw;
    }
    _charger_en_ouvrant = avant;
}

void Espace::_noter(const Etape& etape) {
    const int longueur = static_cast<int>(historique.size());
    const bool courante = position >= 0 && position < longueur;
    // Showing the current widget again records nothing and keeps the steps ahead.
    if (courante && historique.at(position).widget == etape.widget) return;
    // Steps after the current one fall, as in a browser: with A, B, C and position 1, noting D
    // gives A, B, D and position 2, and C falls. Without a valid position the whole history falls.
    const int garder = courante ? position + 1 : 0;
    const QList<Etape> tombees = historique.mid(garder);
    historique = historique.mid(0, garder);
    historique.append(etape);
    position = static_cast<int>(historique.size()) - 1;
    // The list and `position` are settled before any page is rejected, so whatever a rejection
    // sets off reads the new history.
    for (const Etape& t : tombees) {
        // Steps with a code are menu screens, reused at their next opening, so only pages are
        // dismissed.
        if (!t.code.isEmpty() || !t.widget) continue;
        bool encore = false;
        // One page can hold several steps. In A, P, B, P cut after B, the last P falls but the
        // page stays open, for its earlier step remains.
        for (const Etape& reste : std::as_const(historique)) encore = encore || reste.widget == t.widget;
        if (encore) continue;
        if (auto* page = qobject_cast<modale::Page*>(t.widget.data()))
            page->reject();
        else if (auto* dialogue = qobject_cast<QDialog*>(t.widget.data()))
            dialogue->reject();
    }
}

void Espace::empiler(modale::Page* page) { empiler(static_cast<QWidget*>(page)); }

void Espace::retirer_la_page(modale::Page* page) { retirer_la_page(static_cast<QWidget*>(page)); }

void Espace::empiler(QWidget* page) {
    if (!page || !pages) return;
    // Where the keyboard was when the page came: it goes back there when the page goes.
    if (QWidget* clavier = QApplication::focusWidget();
        clavier && isAncestorOf(clavier) && !page->isAncestorOf(clavier))
        clavier_avant_[page] = clavier;
    if (pages->indexOf(page) < 0) pages->addWidget(page);
    pages->setCurrentWidget(page);
    // A step without a code marks a page: `_noter`, `_montrer` and the path all tell pages from
    // screens by it.
    _noter(Etape{page});
    _dessiner_le_fil();
    page->setFocus();
}

void Espace::retirer_la_page(QWidget* page) {
    if (!page) return;
    const int longueur = static_cast<int>(historique.size());
    // Read before the steps are removed, as `position` no longer points at this page afterwards.
    const bool etait_courante = position >= 0 && position < longueur && historique.at(position).widget == page;
    // Counts the steps that survive up to the current one, so `avant - 1` is the nearest survivor
    // at or before it. Removing P from A, P, B, P at position 3 counts 2 and lands on B, at rank
    // 1. If nothing survives, `position` becomes -1.
    int avant = 0;
    for (int i = 0; i <= position && i < longueur; ++i)
        if (historique.at(i).widget != page) ++avant;
    historique.removeIf([page](const Etape& e) { return e.widget == page; });
    position = std::min(avant - 1, static_cast<int>(historique.size()) - 1);
    if (pages && pages->indexOf(page) >= 0) pages->removeWidget(page);
    page->hide();
    if (etait_courante && position >= 0)
        _montrer(historique.at(position));
    else
        _dessiner_le_fil();
    // Taken out whether or not focus returns, so no entry outlives its page. It comes after
    // `_montrer` because the widget is visible again only once its screen is shown.
    const QPointer<QWidget> clavier = clavier_avant_.take(page);
    if (etait_courante && clavier && clavier->isVisible() && clavier->isEnabled() && clavier->window() == window())
        clavier->setFocus(Qt::OtherFocusReason);
}

void Espace::precedent() {
    if (position > 0) aller_au_rang(position - 1);
}

void Espace::suivant() {
    if (position < static_cast<int>(historique.size()) - 1) aller_au_rang(position + 1);
}

void Espace::aller_au_rang(int rang) {
    // Also refuses -1, the rank the path gives a group's name, which is no step.
    if (rang < 0 || rang >= historique.size() || rang == position) return;
    position = rang;
    _montrer(historique.at(rang));
}

// The step is taken by value: callers pass an element of `historique`, and `aller_a` runs code
// that may change that list.
void Espace::_montrer(const Etape etape) {
    _dans_l_historique = true;
    // Clears the flag on every way out, exceptions included; left set, it would stop later
    // openings from being recorded.
    struct Remise {
        bool& drapeau;
        ~Remise() { drapeau = false; }
    } remise{_dans_l_historique};
    if (!etape.code.isEmpty()) {
        aller_a(etape.code);
    } else if (etape.widget && pages && pages->indexOf(etape.widget) >= 0) {
        pages->setCurrentWidget(etape.widget);
    }
    // Drawn in every case: a step whose code has no screen here still moves the path.
    _dessiner_le_fil();
}

// ---- The breadcrumb path -------------------------------------------------------------------

std::pair<QString, QString> Espace::libelle_de(const QString& code) const {
    QStringList vus;
    return libelle_de(code, vus);
}

std::pair<QString, QString> Espace::libelle_de(const QString& code, QStringList& vus) const {
    for (const auto& [groupe, entrees_] : groupes)
        for (const menu::Entree& entree : entrees_)
            if (entree.code == code) return {groupe.libelle, entree.libelle};
    const menu::Entree* cachee = nullptr;
    for (const menu::Entree& entree : cachees) {
        if (entree.code == code) {
            cachee = &entree;
            break;
        }
    }
    // A code found neither in a group nor among the hidden entries serves as its own label.
    if (!cachee) return {QString(), code};
    const QString nom = code.mid(prefixe().size());
    QString parent;
    for (const auto& [enfant, pere] : menu::SOUS_PAGES()) {
        if (enfant == nom) {
            parent = prefixe() + pere;
            break;
        }
    }
    QString groupe;
    // A chain that came back to a code already seen stops there, with no group.
    vus.append(code);
    // A hidden page takes its group from its parent, climbing as far as needed: a child of a child
    // of a listed screen gets that screen's group but keeps its own label.
    if (!parent.isEmpty() && parent != code && !vus.contains(parent)) groupe = libelle_de(parent, vus).first;
    return {groupe, cachee->libelle};
}

void Espace::_dessiner_le_fil() {
    if (!fil) return;
    QList<Maillon> chemin;
    const int longueur = static_cast<int>(historique.size());
    if (position >= 0 && position < longueur) {
        // Walks back to the screen under the current pages. With `notes`, P, Q and position 2, the
        // root is rank 0 and the path reads group, `notes`, P, Q. If no step down to rank 0 has a
        // code, the path starts at the first page.
        int racine = position;
        while (racine > 0 && historique.at(racine).code.isEmpty()) --racine;
        const Etape& etape_racine = historique.at(racine);
        int premier = racine;
        if (!etape_racine.code.isEmpty()) {
            const auto [groupe, ecran_] = libelle_de(etape_racine.code);
            // A group named like its screen is left out, so the path doesn't say the same word
            // twice.
            if (!groupe.isEmpty() && groupe != ecran_) chemin.append({groupe, -1});
            chemin.append({ecran_, racine});
            premier = racine + 1;
        }
        for (int i = premier; i <= position; ++i) {
            QWidget* w = historique.at(i).widget;
            QString titre;
            if (auto* page = qobject_cast<modale::Page*>(w))
                titre = page->titre_court();
            else if (w)
                titre = w->windowTitle();
            chemin.append({titre, i});
        }
    }
    fil->poser(chemin, position > 0, position < longueur - 1);
}

void Espace::mousePressEvent(QMouseEvent* evenement) {
    if (evenement->button() == Qt::BackButton) {
        precedent();
        return;
    }
    if (evenement->button() == Qt::ForwardButton) {
        suivant();
        return;
    }
    QWidget::mousePressEvent(evenement);
}

}  // namespace espace
