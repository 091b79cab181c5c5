// intentionally empty: keeps a folder library linkable before it has sources
