import { useState } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { readSectionOpen, useSidebarStore, writeSectionOpen } from '../shared/stores/sidebar';
import { useTourStore } from '../shared/stores/tour';
import { Wordmark } from '../shared/components/Wordmark';
import { Icon } from './NavIcons';
import { currentItem, NAV_SECTIONS, type NavSection } from './nav';

function Section({ section, collapsed, pathname }: { section: NavSection; collapsed: boolean; pathname: string }) {
  const [open, setOpen] = useState(() => readSectionOpen(section.title));
  const toggle = () => {
    writeSectionOpen(section.title, !open);
    setOpen(!open);
  };
  const showItems = collapsed || open;
  const listId = `sidebar-section-${section.title.toLowerCase()}`;
  // One item is the page: it alone looks current and is announced as such.
  const current = currentItem(pathname);
  return (
    <div className="sidebar-section">
      {!collapsed && (
        <button
          type="button"
          className="sidebar-section-title"
          aria-expanded={open}
          aria-controls={listId}
          onClick={toggle}
        >
          <span>{section.title}</span>
          <span className={`sidebar-chevron${open ? ' open' : ''}`} aria-hidden="true">
            ›
          </span>
        </button>
      )}
      {showItems && (
        <ul id={listId} className="sidebar-items">
          {section.items.map((item) => {
            const active = item === current;
            return (
              <li key={item.path}>
                <Link
                  to={item.path}
                  className={`sidebar-link${active ? ' active' : ''}`}
                  aria-current={active ? 'page' : undefined}
                  title={collapsed ? item.label : undefined}
                  aria-label={collapsed ? item.label : undefined}
                  data-tour={item.tour}
                >
                  <Icon name={item.icon} />
                  {!collapsed && <span className="sidebar-label">{item.label}</span>}
                </Link>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

export function Sidebar() {
  const { pathname } = useLocation();
  const collapsed = useSidebarStore((s) => s.isCollapsed);
  const toggleCollapsed = useSidebarStore((s) => s.toggleCollapsed);
  const takeTour = () => {
    const tour = useTourStore.getState();
    tour.reset();
    tour.start();
  };
  const toggleLabel = collapsed ? 'Expand sidebar' : 'Collapse sidebar';
  return (
    <aside className={`sidebar${collapsed ? ' collapsed' : ''}`}>
      <div className="sidebar-top">
        {!collapsed && <Wordmark className="sidebar-wordmark" />}
        <button type="button" className="icon-button" aria-label={toggleLabel} title={toggleLabel} onClick={toggleCollapsed}>
          <Icon name={collapsed ? 'expand' : 'collapse'} />
        </button>
      </div>
      <nav className="sidebar-nav" aria-label="Main" data-tour="sidebar-nav">
        {NAV_SECTIONS.map((section) => (
          <Section key={section.title} section={section} collapsed={collapsed} pathname={pathname} />
        ))}
      </nav>
      <div className="sidebar-bottom">
        <Link
          to="/quickstart"
          className={`sidebar-link${pathname === '/quickstart' ? ' active' : ''}`}
          title="Quickstart checklist"
          aria-label={collapsed ? 'Quickstart' : undefined}
        >
          <Icon name="quickstart" />
          {!collapsed && <span className="sidebar-label">Quickstart</span>}
        </Link>
        <button
          type="button"
          className="sidebar-link"
          data-tour="sidebar-tour-resume"
          title={collapsed ? 'Take a tour' : undefined}
          aria-label={collapsed ? 'Take a tour' : undefined}
          onClick={takeTour}
        >
          <Icon name="tour" />
          {!collapsed && <span className="sidebar-label">Take a tour</span>}
        </button>
      </div>
    </aside>
  );
}
