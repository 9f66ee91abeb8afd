// The rows of a resource screen left behind: the last few screens left keep theirs, so that a
// person who goes back and forth finds his list as he left it; an older one lets them go, and
// reads them again from the mirror when it is shown again. The rows read are held without spare
// room, and the pages of rows let go are given back to the system.
#include "ui/ressource/ressource.h"
#include "ui/ressource/ressource_interne.h"

#include "stockage/miroir.h"
#include "ui/kit/lecture.h"
#include "ui/kit/modale.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>
#include <QStackedWidget>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <deque>

// jemalloc's control, when the process allocates with it (the workstation and its benchmarks);
// absent under the sanitizers, which bring their own allocator.
extern "C" int mallctl(const char* nom, void* ancien, size_t* taille_ancien, void* nouveau, size_t taille_nouveau)
    __attribute__((weak));

namespace ressource {

namespace interne {

void compacter(Json& valeur) {
    if (valeur.is_object()) {
        auto& champs = valeur.get_ref<Json::object_t&>();
        for (auto& champ : champs) compacter(champ.second);
        if (champs.capacity() > champs.size()) champs.shrink_to_fit();
    } else if (valeur.is_array()) {
        auto& elements = valeur.get_ref<Json::array_t&>();
        for (Json& e : elements) compacter(e);
        if (elements.capacity() > elements.size()) elements.shrink_to_fit();
    } else if (valeur.is_string()) {
        auto& texte = valeur.get_ref<std::string&>();
        if (texte.capacity() > texte.size()) texte.shrink_to_fit();
    }
}

void compacter(std::vector<Json>& lignes) {
    for (Json& ligne : lignes) compacter(ligne);
    if (lignes.capacity() > lignes.size()) lignes.shrink_to_fit();
}

namespace {
std::atomic<int> rendue_fois{0};
std::atomic<int> rendue_sur_la_fenetre{0};
}  // namespace

MemoireRendue memoire_rendue() { return {rendue_fois.load(), rendue_sur_la_fenetre.load()}; }

void rendre_la_memoire() {
    rendue_fois.fetch_add(1);
    if (const QCoreApplication* application = QCoreApplication::instance();
        application && QThread::currentThread() == application->thread())
        rendue_sur_la_fenetre.fetch_add(1);
    // The pages are given back by a thread of the pool, not the reading thread: the next reading
    // (the filtering of the rows just read) does not wait for it. One at a time; one asked while
    // another runs is the same work.
    static std::atomic<bool> en_cours{false};
    if (en_cours.exchange(true)) return;
    const auto rendre = [] {
        if (mallctl) {
            // Every arena's free pages, at once (MALLCTL_ARENAS_ALL).
            mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        } else {
#if !defined(__SANITIZE_ADDRESS__)
            ::malloc_trim(0);
#endif
        }
        en_cours.store(false);
    };
    // A process that closes gives everything back as it ends.
    if (QCoreApplication::closingDown()) {
        en_cours.store(false);
        return;
    }
    if (QThreadPool* pool = QCoreApplication::instance() ? QThreadPool::globalInstance() : nullptr)
        pool->start(rendre);
    else
        rendre();
}

}  // namespace interne

namespace {

// The resource screens of the workspace left, the last one first.
std::deque<QPointer<EcranRessource>>& quittes() {
    static std::deque<QPointer<EcranRessource>> liste;
    return liste;
}

void retirer(const EcranRessource* ecran) {
    auto& liste = quittes();
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [ecran](const QPointer<EcranRessource>& p) { return p.isNull() || p == ecran; }),
                liste.end());
}

// The stack of the workspace's screens that holds this one, none for a screen held elsewhere
// (the inner screen of a page, a test's own window).
QStackedWidget* pile_de(const QWidget* ecran) { return qobject_cast<QStackedWidget*>(ecran->parentWidget()); }

}  // namespace

void EcranRessource::showEvent(QShowEvent* evenement) {
    EcranMetier::showEvent(evenement);
    retirer(this);
}

void EcranRessource::hideEvent(QHideEvent* evenement) {
    EcranMetier::hideEvent(evenement);
    // Hidden by the stack for another screen, not with the window (a window minimised or closed).
    if (!isHidden() || evenement->spontaneous() || !pile_de(this)) return;
    retirer(this);
    auto& liste = quittes();
    liste.push_front(this);
    while (liste.size() > static_cast<size_t>(ECRANS_QUITTES_GARDES)) {
        QPointer<EcranRessource> ancien = liste.back();
        liste.pop_back();
        if (ancien) ancien->_laisser_les_lignes();
    }
}

EcranRessource::LignesRendues EcranRessource::_rendre_les_lignes() {
    LignesRendues rendues{std::move(toutes),
                          std::move(lignes),
                          std::move(_toutes_completes),
                          std::move(_preparees),
                          std::move(_cellules_de_toutes),
                          {},
                          {},
                          {}};
    toutes.clear();
    lignes.clear();
    _toutes_completes.reset();
    _preparees.reset();
    _cellules_de_toutes.reset();
    _cellules_pour = nullptr;
    return rendues;
}

void EcranRessource::_laisser_les_lignes() {
    if (lignes_laissees_ || en_chargement() || _chargement_a_cote || _dessin_a_cote || _filtrage_a_cote ||
        gestes_ > 0 || formulaire || fiche)
        return;
    if (!isHidden()) return;
    // A page open over this screen (the council over the report cards) reads its rows.
    if (QStackedWidget* pile = pile_de(this))
        for (int i = 0; i < pile->count(); ++i)
            if (auto* page = qobject_cast<modale::Page*>(pile->widget(i)); page && page->origine == this) return;
    LignesRendues laissees = _rendre_les_lignes();
    laissees.autres = std::move(_autres);
    laissees.textes_toutes = std::move(textes_toutes_);
    laissees.textes_completes = std::move(textes_completes_);
    _autres.clear();
    textes_toutes_.clear();
    textes_completes_.clear();
    textes_toutes_prets_ = textes_completes_prets_ = false;
    _cellules_d_image.clear();
    _vignettes_a_poser.clear();
    _total = 0;
    courant.clear();
    courants.clear();
    tableau->modele()->vider();
    lignes_laissees_ = true;
    // The next showing reads again.
    invalider();
    if (miroir) lecture::liberer_a_cote(*miroir, interne::RenduesAuSysteme<LignesRendues>(std::move(laissees)));
}

}  // namespace ressource
