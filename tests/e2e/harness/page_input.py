"""Input into a page's elements as a user gives it: a real click, so the page counts it as the
user's own interaction (which the engine asks of a page before it may ask to stay, for example)."""

import json


def click_element(panel, x11, window, page, selector, button=1):
    """Clicks the middle of the page's first element matching the CSS `selector` (button 3: a
    right-click)."""
    result = panel.run(page, f"""
        const box = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
        return [box.x + box.width / 2, box.y + box.height / 2, innerWidth, innerHeight];""")
    assert result["ok"], result
    x11.click_in_page(window, result["value"], button=button)
